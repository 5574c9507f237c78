#include "VeskEditor.h"

void VeskEditor::paintBandTable (juce::Graphics&, juce::Rectangle<int>) {}
