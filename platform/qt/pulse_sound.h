// The desktop's sound device: a PulseAudio playback stream (the asynchronous API on a main loop
// run by its caller). Its position is what is heard now, the sink's latency counted, which is what
// keeps the frames of a file with its own sound in step with it.
#pragma once

#include <memory>

#include "platform/mmsystem/sound_device.h"

namespace qtbackend {

// Null when no sound server answers; the reason goes to stderr once.
std::unique_ptr<platform::SoundDevice> OpenPulseSound(const platform::SoundFormat& format);

}  // namespace qtbackend
