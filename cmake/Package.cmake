# `make package`: a Debian package of the installed layout (cmake/Install.cmake) under
# /usr. Library dependencies are computed from the binaries (dpkg-shlibdeps); what the
# program loads at run time (GStreamer's plugins, the MIDI sound font, the Wayland
# platform plugin) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tunewick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Tunewick developers <tunewick@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small skinned audio player")
set(CPACK_PACKAGE_DESCRIPTION
  "Tunewick is a compact desktop audio player with a self-painted window in
five colour themes. It plays MP3, MP2, OGG, WAV, WMA and MIDI files, reads
and writes TWK, M3U and PLS playlists, and can be driven by single-letter
keys, media keys, a tray icon, the desktop's media controls (MPRIS) and the
tunewick-query tool.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gstreamer1.0-plugins-ugly, gstreamer1.0-libav, fluid-soundfont-gm, qt6-wayland, fonts-dejavu-core, fonts-comic-neue, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "playerctl")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No ldconfig in the maintainer scripts for the private libraries.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageNoLdconfig.cmake)

# Debian's documentation files: the copyright notice and the compressed change log.
set(tw_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tunewick)
set(tw_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${tw_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/data/changelog ${tw_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  VERBATIM)
add_custom_target(tw_package_docs ALL DEPENDS ${tw_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${tw_changelog} DESTINATION ${tw_doc_dir})

include(CPack)
