#pragma once
// Draws held back to be merged. A caller that keeps draws pending (the immediate-mode GUI merges
// consecutive texts into one draw) arms its flush with DeferDraws; whatever is about to draw, or to
// change where or how the device draws (a material or shader pass, the active render target, the
// script's immediate-mode calls, a glyph upload into a font texture), calls FlushDeferredDraws first,
// so the held draws keep their place in the order of the frame. One flush is armed at a time. Main
// thread only: on any other thread FlushDeferredDraws does nothing. Unarmed, it costs one test.

using DeferredDrawsFlush = void (*)();

// Arms flush to run at the next FlushDeferredDraws. Arming another flush runs the armed one first.
void DeferDraws(DeferredDrawsFlush flush);
// Runs the armed flush, if any, once: it is disarmed before it runs, so its own draws do not re-enter it.
void FlushDeferredDraws();
// Disarms without running (a holder that drops its pending draws, at shutdown).
void CancelDeferredDraws(DeferredDrawsFlush flush);
