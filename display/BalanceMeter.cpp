#include "VeskEditor.h"

void VeskEditor::paintBalance (juce::Graphics&, juce::Rectangle<int>) {}
