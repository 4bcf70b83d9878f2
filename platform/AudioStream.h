#pragma once
// A source whose samples are made while the mixer mixes (a synthesizer). The
// mixer calls it on its own thread for each block, after the voices, to add
// frames stereo frames (left, right) at the 16-bit sample scale.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual void MixInto(float* accumulator, int frames) = 0;
};
