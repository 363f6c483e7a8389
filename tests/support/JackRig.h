// JackRig: an engine set up for card-to-card runs on the test JACK server, with its signals recorded.
#pragma once

#include "AudioApi.h"
#include "AudioOperations.h"
#include "EffectProcessor.h"
#include "EngineSignals.h"

#include <QTemporaryDir>

class JackRig {
public:
    static constexpr int kRate = 44100;  // the test server's rate
    static constexpr unsigned kApi = AudioApi::UnixJack;

    // Warp with bypass on: 256-sample blocks, the input passes unchanged; the card at cardRate.
    explicit JackRig(int cardRate = kRate);

    static int frames(double seconds) { return static_cast<int>(seconds * kRate); }

    QTemporaryDir dir;
    EffectProcessor processor;
    AudioOperations engine;
    EngineSignals log{&engine};
};
