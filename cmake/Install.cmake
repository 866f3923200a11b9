# Installed layout: bin/ holds the programs, lib/tunewick/ the companion library and the
# GStreamer module, share/ the help pages (help/CMakeLists.txt), icons and desktop data.
add_subdirectory(${PROJECT_SOURCE_DIR}/data ${PROJECT_BINARY_DIR}/data)

set(TW_COMPANION_DIR lib/tunewick)

if(TARGET tunewick)
  install(TARGETS tunewick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET tw_help)
    add_dependencies(tunewick tw_help)
  endif()
endif()

if(TARGET tunewick-query)
  install(TARGETS tunewick-query RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET tw_companion)
  install(TARGETS tw_companion LIBRARY DESTINATION ${TW_COMPANION_DIR})
endif()

if(TARGET tw_gst_module)
  install(TARGETS tw_gst_module LIBRARY DESTINATION ${TW_COMPANION_DIR})
endif()
