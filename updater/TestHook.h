#pragma once

class TGuncelle1;

// Lets tests drive the real program, which has no other input than its
// window. Set QUPLIN_TEST_HOOK to "accept" and "Başlat" is pressed at once
// and every message box is answered as soon as it opens, inside its own loop
// as a user would, its text written to standard error as "box: <text>"; an
// update that did not end the program then closes its window, so the program
// ends either way. "cancel" or "close" also press "İptal" or close the window
// at the first progress of the download. QUPLIN_TEST_STALL_MS shortens the
// wait for a silent server. Unset: nothing.
namespace TestHook {
void install(TGuncelle1 &window);
}
