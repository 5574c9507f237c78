#include "VeskEditor.h"

void VeskEditor::paintVectorscope (juce::Graphics&) {}
