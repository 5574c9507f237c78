#include "VeskEditor.h"

juce::String VeskEditor::getTooltip() { return {}; }
void VeskEditor::showAbout() {}
