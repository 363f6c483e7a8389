// JackRig: the test server's devices, rate and period for the engine.
#include "JackRig.h"

JackRig::JackRig(int cardRate)
{
    processor.setKind(EffectKind::Warp);
    engine.setEffectProcessor(&processor);
    engine.setApiNumber(kApi);
    engine.setInputDevice(0, 1);
    engine.setOutputDevice(0, 2);
    engine.setCardSampleRate(cardRate);
    engine.setRequestedBlockSize(256);
    engine.setBufferCount(3);
    engine.setBypass(true);
}
