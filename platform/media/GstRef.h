/*
 * Ties GStreamer and GLib reference counts to C++ object lifetime, with a traits type choosing the
 * ref and unref calls. Construction from a raw pointer takes over a count without adding one or
 * sinking a floating reference; copying adds one, moving transfers it, and destruction drops it.
 */
#pragma once
// Owning, copyable references to GStreamer objects (platform/ sources only).
#include <gst/gst.h>

#include <memory>
#include <utility>

struct GstObjectTraits {
    static void Ref(void* p) { gst_object_ref(p); }
    static void Unref(void* p) { gst_object_unref(p); }
};

// Messages are mini objects, not GstObjects, so they need ref calls of their own.
struct GstMessageTraits {
    static void Ref(GstMessage* p) { gst_message_ref(p); }
    static void Unref(GstMessage* p) { gst_message_unref(p); }
};

template <typename T, typename Traits>
class GstRef {
  public:
    GstRef() = default;
    // Adopts a reference the caller owns.
    explicit GstRef(T* adopted) : p_(adopted) {}
    GstRef(const GstRef& o) : p_(o.p_) {
        if (p_) Traits::Ref(p_);
    }
    GstRef(GstRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    // Taking the argument by value serves copy and move alike; the old reference goes when the
    // parameter dies, and self-assignment is harmless.
    GstRef& operator=(GstRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~GstRef() { reset(); }

    void reset() {
        // The pointer is cleared before the unref, so a repeated reset does nothing.
        if (p_) Traits::Unref(std::exchange(p_, nullptr));
    }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

using ElementRef = GstRef<GstElement, GstObjectTraits>;
using BusRef = GstRef<GstBus, GstObjectTraits>;
using PadRef = GstRef<GstPad, GstObjectTraits>;
using MessageRef = GstRef<GstMessage, GstMessageTraits>;

// Plain GObjects (GstDiscoverer, GstDiscovererInfo).
struct GObjectTraits {
    static void Ref(void* p) { g_object_ref(p); }
    static void Unref(void* p) { g_object_unref(p); }
};

template <typename T>
using GObjectRef = GstRef<T, GObjectTraits>;

// A string GLib allocated.
struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GStringPtr = std::unique_ptr<gchar, GFreeDeleter>;
