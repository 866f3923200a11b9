#pragma once
// The GStreamer plugins the program registers: only those that playing its kinds of file
// can use. GStreamer's registry otherwise describes every installed plugin, a few MB of
// objects kept for the life of the process. The set is a folder of links to those plugins
// and a registry file of its own, both in the user's cache folder, handed to GStreamer
// through its environment while it starts; nothing here loads GStreamer.
class GstPluginSet {
  public:
    // Points the environment at the set, unless GStreamer's plugin path is chosen already
    // or the plugins cannot be found. Call on the UI thread before GStreamer starts.
    static void Apply();
    // Puts the environment back as it was, so programs this one starts see their own
    // plugins. Call on the UI thread once GStreamer has started.
    static void Restore();
};
