#pragma once

#include <QString>

// A tone of the given pitch and length through the sound system (aplay);
// silence where there is none. Returns at once.
namespace Tone {
void play(int frequencyHz, int durationMs);
}

// The dark visual style "Obsidian". False when no style of that name exists.
namespace Style {
bool apply(const QString &name);
}
