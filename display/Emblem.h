#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Turns SVG text (UTF-8, of the given length in bytes) into a drawable. Empty when the data
    pointer is null, when the text is not a well-formed XML document, or when its root element
    is not svg. This is the whole of loadLogo's work, apart from choosing the emblem resource. */
std::unique_ptr<juce::Drawable> drawableFromSvgText (const char* data, int sizeInBytes);
