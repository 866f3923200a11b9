// The decode pipeline's shared factory lists plug, for every kind of file, the elements a
// decodebin of its own would plug, on the first open and on later ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GstDecodePipeline.h"
#include "TestMedia.h"

namespace {

// The factories plugged inside the pipeline's decodebin, in the order they were added.
std::vector<std::string> Plugged(GstElement* pipeline) {
    std::vector<std::string> names;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    // Any result other than OK ends the walk, so the pipeline should have prerolled first, when
    // decodebin has finished plugging.
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* element = GST_ELEMENT(g_value_get_object(&item));
        // This returns a new reference, dropped below; the factory is only borrowed from the
        // element.
        GstObject* parent = gst_object_get_parent(GST_OBJECT(element));
        GstElementFactory* factory = gst_element_get_factory(element);
        // Only direct children of a decodebin count, not the source, the sink or what nests
        // deeper. A bin lists its newest child first, so inserting at the front restores the order
        // of adding.
        if (parent && factory && std::string(G_OBJECT_TYPE_NAME(parent)) == "GstDecodeBin")
            names.insert(names.begin(), GST_OBJECT_NAME(factory));
        if (parent) gst_object_unref(parent);
        // Drops the reference to the element but keeps the value's type for the next round.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return names;
}

bool Preroll(GstElement* pipeline) {
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
    // The change to PAUSED usually completes asynchronously; a timeout after 20 seconds yields
    // ASYNC and so counts as failure.
    return gst_element_get_state(pipeline, nullptr, nullptr, 20 * GST_SECOND) ==
           GST_STATE_CHANGE_SUCCESS;
}

class GstFactoryCacheTest : public ::testing::TestWithParam<MediaKind> {};

TEST_P(GstFactoryCacheTest, PlugsWhatDecodebinPlugs) {
    ASSERT_EQ(TestMedia::Get().Missing(), "");
    const std::string path = TestMedia::Get().Path(GetParam().file);

    GError* error = nullptr;
    GstElement* plain = gst_parse_launch(
        ("filesrc location=\"" + path + "\" ! decodebin caps=audio/x-raw ! fakesink").c_str(),
        &error);
    // gst_parse_launch can return a partial pipeline and still set the error, so both are checked.
    ASSERT_TRUE(plain && !error);
    ASSERT_TRUE(Preroll(plain));
    const std::vector<std::string> expected = Plugged(plain);
    gst_element_set_state(plain, GST_STATE_NULL);
    gst_object_unref(plain);
    // Two empty lists would compare equal below and prove nothing.
    ASSERT_FALSE(expected.empty());

    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open == 0 ? "first open" : "later open");
        const ElementRef pipeline =
            BuildDecodePipeline(path, gst_element_factory_make("fakesink", nullptr));
        ASSERT_TRUE(pipeline);
        ASSERT_TRUE(Preroll(pipeline.get()));
        EXPECT_EQ(Plugged(pipeline.get()), expected);
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
}

INSTANTIATE_TEST_SUITE_P(Media, GstFactoryCacheTest, ::testing::ValuesIn(TestMedia::Kinds()),
                         [](const ::testing::TestParamInfo<MediaKind>& param) {
                             // Becomes the test's suffix, so names must be unique and hold only
                             // letters, digits or underscores.
                             return std::string(param.param.name);
                         });

}  // namespace
