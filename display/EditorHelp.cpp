/*
 * Holds the editor's help texts: the tooltip for whichever display area is under the mouse, and
 * the about box. Both choose English or Spanish through isEnglish each time they are built, so a
 * language change shows on the next query.
 */
#include "VeskEditor.h"

#include "Language.h"

// Non-ASCII characters are written as escaped UTF-8 so that the texts come out
// the same whatever source character set a compiler assumes. A literal is split
// wherever an escape would otherwise swallow a following hex digit.

juce::String VeskEditor::getTooltip()
{
    // The mouse position is taken in the editor's own coordinates, the same ones the stored area
    // rectangles use.
    const auto position = getMouseXYRelative();

    // The areas are tested in order, and the first one that contains the point wins.
    if (scopeArea.contains (position))
        return isEnglish()
            ? juce::String ("Vectorscope: each dot is one sample in M/S. A vertical line is mono; a round blob, "
                            "wide stereo; a horizontal line, out of phase. The zoom follows the level so it "
                            "always fills the view.")
            : juce::String (juce::CharPointer_UTF8 (
                  "Vectorscopio: cada punto es una muestra en M/S. Una raya vertical es mono; una mancha "
                  "redonda, est\xc3\xa9reo ancho; una raya horizontal, contrafase. El zoom sigue al nivel "
                  "para que se vea igual de grande."));

    // Both correlation meters share one text.
    if (correlationArea.contains (position) || lowCorrelationArea.contains (position))
        return isEnglish()
            ? juce::String ("+1: L and R identical (mono). 0: unrelated (wide stereo). Below 0: out of phase, "
                            "they cancel when summed to mono. The sand mark is the minimum of the last 3 s.")
            : juce::String (juce::CharPointer_UTF8 (
                  "+1: L y R iguales (mono). 0: sin relaci\xc3\xb3n (est\xc3\xa9reo ancho). Bajo 0: en "
                  "contrafase, se anulan al sumar a mono. La marca de arena es el m\xc3\xadnimo de los "
                  "\xc3\xba" "ltimos 3 s."));

    // The example in the text names the louder side with the same letter the balance figure shows.
    if (balanceArea.contains (position))
        return isEnglish()
            ? juce::String ("Level difference between L and R. \"L 1.5 dB\": the left is 1.5 dB louder.")
            : juce::String (juce::CharPointer_UTF8 (
                  "Diferencia de nivel entre L y R. \"L 1,5 dB\": la izquierda suena 1,5 dB m\xc3\xa1s fuerte."));

    // The table's text explains its loss and width columns; correlation is explained by the
    // meters' text.
    if (bandTableArea.contains (position))
        return isEnglish()
            ? juce::String (juce::CharPointer_UTF8 (
                  "Loss: how much the level drops when L and R are summed to mono (0 dB = none; "
                  "\xe2\x88\x92" "3 dB = uncorrelated stereo). Width: 0 % mono, 100 % independent L and R, "
                  "200 % out of phase."))
            : juce::String (juce::CharPointer_UTF8 (
                  "Se pierde: cu\xc3\xa1nto baja el nivel al sumar L y R a mono (0 dB = nada; "
                  "\xe2\x88\x92" "3 dB = est\xc3\xa9reo descorrelado). Ancho: 0 % mono, 100 % L y R "
                  "independientes, 200 % contrafase."));

    // Outside every area, an empty string means no tooltip.
    return {};
}

void VeskEditor::showAbout()
{
    // The box is shown asynchronously with no callback, so dismissing it does nothing further.
    juce::AlertWindow::showAsync (makeAboutOptions(), nullptr);
}

// A free function rather than a member; it builds the options the about box is shown with: no
// icon, a title, the message and one close button.
juce::MessageBoxOptions makeAboutOptions()
{
    // The message opens with two empty lines before its text.
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::NoIcon)
        .withTitle ("VESK 1.0.0")
        .withMessage (isEnglish()
            ? juce::String (juce::CharPointer_UTF8 (
                  "\n"
                  "\n"
                  "It only looks: audio passes untouched, with no latency.\n"
                  "\n"
                  "Needles and bars: last 300 ms. Figures: average of the last 3 s.\n"
                  "Bands: lows < 150 Hz, mids 150 Hz\xe2\x80\x93" "1 kHz, presence 1\xe2\x80\x93" "6 kHz, "
                  "highs > 6 kHz."))
            : juce::String (juce::CharPointer_UTF8 (
                  "\n"
                  "\n"
                  "Solo mira: el audio pasa intacto y sin latencia.\n"
                  "\n"
                  "Agujas y barras: \xc3\xba" "ltimos 300 ms. Cifras: media de los \xc3\xba" "ltimos 3 s.\n"
                  "Bandas: graves < 150 Hz, medios 150 Hz\xe2\x80\x93" "1 kHz, presencia 1\xe2\x80\x93" "6 kHz, "
                  "agudos > 6 kHz.")))
        .withButton (isEnglish() ? "Close" : "Cerrar");
}
