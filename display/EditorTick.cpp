#include "VeskEditor.h"

void VeskEditor::timerCallback() {}
