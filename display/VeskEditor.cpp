#include "VeskEditor.h"

VeskEditor::VeskEditor (VeskAudioProcessor& p) : juce::AudioProcessorEditor (p), processorRef (p)
{
    setSize (820, 480);
}
VeskEditor::~VeskEditor() = default;
void VeskEditor::resized() {}
void VeskEditor::updateLanguageTexts() {}
void VeskEditor::toggleLanguage() {}
std::unique_ptr<juce::Drawable> loadLogo() { return {}; }
