#include "VeskEditor.h"

void VeskEditor::paint (juce::Graphics& g) { g.fillAll (ui::Palette::background); }
