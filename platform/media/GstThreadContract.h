#pragma once
// The threads of the GStreamer half of the media device, and what each callback that
// GStreamer runs on one of its own threads may touch. Every such callback in platform/media
// is listed here; a new one is added here before it is connected.
//
// Threads
// - UI thread: every MediaChannel call (GstChannel), the queued bus messages, closing a
//   channel. The only thread that reads or changes a channel's fields once it is handed
//   over.
// - open threads (GstOpenJob), one per open: build and preroll a channel, learn its length
//   and tags, and hand it over to the UI thread (GstOpenJob::HandOver, a queued call; a
//   channel of an abandoned open is queued there to be released). The channel's fields are
//   theirs alone until then. Joined by the device.
// - warm-up thread (GstBackend::WarmUpInBackground): starts GStreamer, loads the plugins a
//   first mp3 needs, lists the factories, chooses the audio output. Joined by the device as
//   it goes (GstBackend::WaitForWarmUp).
// - reaper thread (GstReaper): sets closed pipelines to NULL and drops their last
//   references, half a second after they close. Never a streaming thread.
// - streaming threads: GStreamer's own (a source's task, decodebin's queues, a sink's
//   ring buffer). They run every callback below except where noted.
//
// Callbacks on streaming threads, and what they may touch
// - Bus sync handler, GstPlayStream::Link::OnSyncMessage (any posting thread): the
//   shared Link under its mutex only; for end, error, clock-lost and state-request
//   messages it queues a call to the UI thread and passes the message on. It never touches
//   the stream or a channel and never drops an element's last reference. The bus keeps the
//   link alive until the handler's last call has returned (Link::Delete, its destroy
//   notify, runs on the thread that replaces the handler or finalises the bus).
// - decodebin "pad-added" (GstDecodePipeline OnPadAdded): links the first audio pad to the
//   converter's input; nothing else.
// - decodebin "no-more-pads" (OnNoMorePads): posts an error when no audio stream linked.
// - decodebin "autoplug-factories" (GstFactoryCache OnAutoplugFactories): the process's
//   factory lists, under their own mutex.
// - decodebin "element-added" (GstSeekTrim OnElementAdded): adds the trim probe to a newly
//   plugged audio decoder's input.
// - pipeline "deep-element-added" (GstSoundBank OnElementAdded): sets the synthesiser's
//   sound bank and gain properties on the element being added, before it starts, and adds
//   the limiter probe to the converter's input (once per branch, an atomic flag).
// - pad probes:
//   - GstFlowWatch OnData: its own counters (atomics) only.
//   - GstPlayStream Link::OnJoinedSegment (concat's output, the thread of the branch it
//     passes on): reads concat's active pad, and under the Link's mutex notes the pad whose
//     segment went out last; on a switch to another branch it queues the join's running
//     time to the UI thread, as the sync handler does.
//   - GstChannel::PrerollCue's first-buffer probe (a cued branch's queue input): sets an
//     atomic flag it shares with the waiting UI thread, then removes itself; its allocation
//     probe answers the branch's allocation queries and touches nothing.
//   - GstDecodePipeline OnAudioEvent: the pipeline's DecodeState, under its mutex (tags).
//   - GstSeekTrim OnDecoderInput: its own Trim record, under the pad's stream lock.
//   - GstGainStage OnStageEvent: the stage's GainState under its mutex (the UI thread sets
//     the mode under the same mutex), and the amplifier's factor.
//   - GstSoundBank OnSynthData: its own LimiterState and the buffer it makes writable,
//     under the pad's stream lock.
//   - GstPulseOutput AnswerFormatQuery: read-only caps owned by the probe.
// - weak reference ReturnFreedHeap (GstChannel): runs where the pipeline's last reference
//   goes (the reaper thread); touches nothing but the allocator.
//
// Rules for all of them: no Qt object but QMetaObject::invokeMethod with a queued call; no
// channel or device state; no blocking on the UI thread; no state change of their own
// pipeline (that deadlocks on the stream lock they hold).
