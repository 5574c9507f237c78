#pragma once

// A graphics context that draws nothing and records every drawing call instead, so that
// painter tests can assert exact rectangles, colours, fonts and texts.
//
// Texts reach a low-level context only as glyph numbers: juce::Graphics::drawText lays the
// text out in a box whose top-left corner it passes as a translation, and draws its glyph
// runs between a saveState and a restoreState. The recorder keeps each such bracket as one
// RecordedText, with the font and colour that the painter had set, and turns the glyph
// numbers back into characters with a per-typeface table. matchesLayout replays drawText
// for a text, a box and a justification and checks that the recording is the same.

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace displaytest
{

//==============================================================================
/** One run of glyphs in one font, as drawGlyphs received it. */
struct GlyphRun
{
    juce::Font font { juce::FontOptions() };
    std::vector<uint16_t> glyphs;
    std::vector<juce::Point<float>> positions;  // relative to the text box's top-left corner
};

/** One call of juce::Graphics::drawText (or anything else that drew glyphs inside one saved state). */
struct RecordedText
{
    juce::String text;                          // the glyphs read back as characters
    juce::Font font { juce::FontOptions() };    // the font the painter had set
    juce::Colour colour;                        // the fill colour in force
    juce::Point<float> origin;                  // the top-left corner of the box it was laid out in
    std::vector<GlyphRun> runs;
    int order = 0;                              // position among all recorded calls
};

/** Any other drawing call. */
struct RecordedShape
{
    enum class Kind
    {
        fillRect,            // fillRect, fillAll, fillRectList (one record per rectangle)
        fillRoundedRect,
        drawRoundedRect,
        drawEllipse,
        fillEllipse,
        drawLine,
        fillPath,
        strokePath,
        drawRect,
        drawImage
    };

    Kind kind = Kind::fillRect;
    juce::Rectangle<float> bounds;              // the rectangle, or the bounds of a path or image
    juce::Line<float> line;                     // drawLine only
    float size = 0.0f;                          // corner size, line thickness, or stroke width
    juce::Colour colour;
    juce::Image image;                          // drawImage only
    int order = 0;
};

inline juce::String describe (const RecordedShape& s)
{
    static const char* names[] = { "fillRect", "fillRoundedRect", "drawRoundedRect", "drawEllipse", "fillEllipse",
                                   "drawLine", "fillPath", "strokePath", "drawRect", "drawImage" };
    return juce::String (names[(int) s.kind]) + " " + s.bounds.toString() + " colour " + s.colour.toDisplayString (true)
         + " size " + juce::String (s.size);
}

//==============================================================================
/** Reads glyph numbers back as characters, one table per typeface, built by shaping each
    character of a fixed alphabet on its own (plus the common ligatures). */
class GlyphDecoder
{
public:
    static GlyphDecoder& instance()
    {
        static GlyphDecoder decoder;
        return decoder;
    }

    juce::String decode (const GlyphRun& run)
    {
        const auto& table = tableFor (run.font);
        juce::String result;

        for (auto glyph : run.glyphs)
        {
            const auto it = table.find (glyph);
            result += it != table.end() ? it->second : juce::String::charToString (0xfffd);
        }

        return result;
    }

private:
    static juce::String keyOf (const juce::Font& font)
    {
        const auto typeface = font.getTypefacePtr();
        return typeface != nullptr ? typeface->getName() + "|" + typeface->getStyle() : juce::String ("?");
    }

    const std::map<int, juce::String>& tableFor (const juce::Font& font);

    static void addToTable (std::map<int, juce::String>& table, const juce::String& key,
                            const juce::Font& font, const juce::String& text);

    std::map<juce::String, std::map<int, juce::String>> tables;
};

//==============================================================================
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    /** bounds: what the context reports as its clip, e.g. the component's local bounds.
        decodeTexts: false records glyphs without reading them back as characters. */
    explicit RecordingContext (juce::Rectangle<int> deviceBounds, bool decodeTexts = true)
        : bounds (deviceBounds), decode (decodeTexts)
    {
        stack.emplace_back();
    }

    std::vector<RecordedText> texts;
    std::vector<RecordedShape> shapes;

    //==============================================================================
    /** Every text whose characters equal the given text. */
    std::vector<const RecordedText*> findTexts (const juce::String& text) const
    {
        std::vector<const RecordedText*> found;

        for (auto& t : texts)
            if (t.text == text)
                found.push_back (&t);

        return found;
    }

    /** The one text with these characters, or nullptr when there is none or more than one. */
    const RecordedText* findText (const juce::String& text) const
    {
        const auto found = findTexts (text);
        return found.size() == 1 ? found.front() : nullptr;
    }

    std::vector<const RecordedShape*> shapesOfKind (RecordedShape::Kind kind) const
    {
        std::vector<const RecordedShape*> found;

        for (auto& s : shapes)
            if (s.kind == kind)
                found.push_back (&s);

        return found;
    }

    juce::StringArray allTexts() const
    {
        juce::StringArray result;

        for (auto& t : texts)
            result.add (t.text);

        return result;
    }

    //==============================================================================
    bool isVectorDevice() const override { return false; }

    void setOrigin (juce::Point<int> o) override
    {
        state().transform = juce::AffineTransform::translation (o.toFloat()).followedBy (state().transform);
    }

    void addTransform (const juce::AffineTransform& t) override { state().transform = t.followedBy (state().transform); }
    float getPhysicalPixelScaleFactor() const override { return 1.0f; }

    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    // Like the software renderer: an empty area never intersects, so drawText skips it.
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return r.intersects (getClipBounds()); }

    juce::Rectangle<int> getClipBounds() const override
    {
        return bounds.toFloat().transformedBy (stack.back().transform.inverted()).getSmallestIntegerContainer();
    }

    bool isClipEmpty() const override { return false; }

    void saveState() override
    {
        auto copy = stack.back();
        copy.textIndex = -1;
        copy.fontAtSave = copy.font;
        copy.saved = true;
        stack.push_back (copy);
    }

    void restoreState() override
    {
        if (stack.size() > 1)
            stack.pop_back();
    }

    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}

    void setFill (const juce::FillType& fill) override { state().fill = fill; }
    void setOpacity (float opacity) override { state().opacity = opacity; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillAll() override { addShape (RecordedShape::Kind::fillRect, getClipBounds().toFloat()); }

    void fillRect (const juce::Rectangle<int>& r, bool) override { addShape (RecordedShape::Kind::fillRect, r.toFloat()); }
    void fillRect (const juce::Rectangle<float>& r) override { addShape (RecordedShape::Kind::fillRect, r); }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto& r : list)
            addShape (RecordedShape::Kind::fillRect, r);
    }

    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        addShape (RecordedShape::Kind::fillPath, p.getBoundsTransformed (t));
    }

    void strokePath (const juce::Path& p, const juce::PathStrokeType& stroke, const juce::AffineTransform& t) override
    {
        addShape (RecordedShape::Kind::strokePath, p.getBoundsTransformed (t), stroke.getStrokeThickness());
    }

    void drawRect (const juce::Rectangle<float>& r, float thickness) override
    {
        addShape (RecordedShape::Kind::drawRect, r, thickness);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        auto& s = addShape (RecordedShape::Kind::drawImage, image.getBounds().toFloat().transformedBy (t));
        s.image = image;
    }

    void drawLine (const juce::Line<float>& l) override { addLine (l, 0.0f); }
    void drawLineWithThickness (const juce::Line<float>& l, float thickness) override { addLine (l, thickness); }

    void setFont (const juce::Font& f) override { state().font = f; }
    const juce::Font& getFont() override { return state().font; }

    void drawGlyphs (juce::Span<const uint16_t> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& t) override
    {
        auto& s = state();

        if (s.textIndex < 0)
        {
            RecordedText text;
            text.font = s.saved ? s.fontAtSave : s.font;
            text.colour = currentColour();
            text.origin = juce::Point<float>().transformedBy (t.followedBy (s.transform));
            text.order = nextOrder++;
            texts.push_back (text);
            s.textIndex = (int) texts.size() - 1;
        }

        GlyphRun run;
        run.font = s.font;
        run.glyphs.assign (glyphs.begin(), glyphs.end());
        run.positions.assign (positions.begin(), positions.end());

        auto& text = texts[(size_t) s.textIndex];
        if (decode)
            text.text += GlyphDecoder::instance().decode (run);

        text.runs.push_back (std::move (run));
    }

    void drawRoundedRectangle (const juce::Rectangle<float>& r, float cornerSize, float) override
    {
        addShape (RecordedShape::Kind::drawRoundedRect, r, cornerSize);
    }

    void fillRoundedRectangle (const juce::Rectangle<float>& r, float cornerSize) override
    {
        addShape (RecordedShape::Kind::fillRoundedRect, r, cornerSize);
    }

    void drawEllipse (const juce::Rectangle<float>& r, float thickness) override
    {
        addShape (RecordedShape::Kind::drawEllipse, r, thickness);
    }

    void fillEllipse (const juce::Rectangle<float>& r) override { addShape (RecordedShape::Kind::fillEllipse, r); }

    uint64_t getFrameId() const override { return 0; }

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill { juce::Colours::black };
        float opacity = 1.0f;
        juce::Font font { juce::FontOptions() };
        juce::Font fontAtSave { juce::FontOptions() };
        bool saved = false;
        int textIndex = -1;
    };

    State& state() { return stack.back(); }

    juce::Colour currentColour() const
    {
        const auto& s = stack.back();
        return s.fill.colour.withMultipliedAlpha (s.opacity);
    }

    RecordedShape& addShape (RecordedShape::Kind kind, juce::Rectangle<float> r, float size = 0.0f)
    {
        RecordedShape s;
        s.kind = kind;
        s.bounds = r.transformedBy (stack.back().transform);
        s.size = size;
        s.colour = currentColour();
        s.order = nextOrder++;
        shapes.push_back (s);
        return shapes.back();
    }

    void addLine (const juce::Line<float>& l, float thickness)
    {
        auto& s = addShape (RecordedShape::Kind::drawLine, juce::Rectangle<float> (l.getStart(), l.getEnd()), thickness);
        const auto& t = stack.back().transform;
        s.line = juce::Line<float> (l.getStart().transformedBy (t), l.getEnd().transformedBy (t));
    }

    juce::Rectangle<int> bounds;
    bool decode = true;
    std::vector<State> stack;
    int nextOrder = 0;
};

//==============================================================================
/** The glyph runs that drawing a glyph arrangement produces. */
inline std::vector<GlyphRun> glyphRunsOf (const juce::GlyphArrangement& arrangement)
{
    RecordingContext context ({ -100000, -100000, 200000, 200000 }, false);

    {
        juce::Graphics g (context);
        arrangement.draw (g);
    }

    return context.texts.empty() ? std::vector<GlyphRun>() : context.texts.front().runs;
}

inline const std::map<int, juce::String>& GlyphDecoder::tableFor (const juce::Font& font)
{
    const auto key = keyOf (font);
    auto existing = tables.find (key);

    if (existing != tables.end())
        return existing->second;

    auto& table = tables[key];
    juce::StringArray candidates;

    for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
        candidates.add (juce::String::charToString (c));

    // Typographic signs and accented letters that the window's texts use, and the ellipsis.
    for (juce::juce_wchar c : { 0x2212, 0x2013, 0x2014, 0x00b7, 0x2026, 0x00c9, 0x00d3, 0x00d1,
                                0x00e9, 0x00f3, 0x00f1, 0x00e1, 0x00ed, 0x00fa, 0x00c1, 0x00cd, 0x00da })
        candidates.add (juce::String::charToString (c));

    // Single characters first, so that a ligature never shadows a plain letter.
    for (const auto& candidate : candidates)
        addToTable (table, key, font, candidate);

    for (const char* ligature : { "fi", "fl", "ff", "ffi", "ffl" })
        addToTable (table, key, font, ligature);

    return table;
}

inline void GlyphDecoder::addToTable (std::map<int, juce::String>& table, const juce::String& key,
                                      const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);

    const auto runs = glyphRunsOf (arrangement);

    if (runs.size() != 1 || runs.front().glyphs.size() != 1 || keyOf (runs.front().font) != key)
        return;

    const int glyph = runs.front().glyphs.front();

    if (table.find (glyph) == table.end())
        table[glyph] = text;
}

//==============================================================================
/** Checks that a recorded text is exactly what juce::Graphics::drawText draws for this text
    in the recorded font, in this box with this justification (single line, ellipsis when too
    long): the same glyph runs at the same places, laid out from the box's top-left corner. */
inline ::testing::AssertionResult matchesLayout (const RecordedText* recorded, const juce::String& text,
                                                 juce::Rectangle<float> box, juce::Justification justification,
                                                 float tolerance = 0.001f)
{
    if (recorded == nullptr)
        return ::testing::AssertionFailure() << "text \"" << text << "\" not drawn (or drawn more than once)";

    RecordingContext replay ({ -100000, -100000, 200000, 200000 }, false);

    {
        juce::Graphics g (replay);
        g.setFont (recorded->font);
        g.drawText (text, box, justification, true);
    }

    if (replay.texts.size() != 1)
        return ::testing::AssertionFailure() << "\"" << text << "\" draws nothing in " << box.toString();

    const auto& expected = replay.texts.front();

    if (recorded->origin.getDistanceFrom (expected.origin) > tolerance)
        return ::testing::AssertionFailure() << "\"" << recorded->text << "\" laid out at "
                                             << recorded->origin.toString() << ", expected " << expected.origin.toString();

    if (recorded->runs.size() != expected.runs.size())
        return ::testing::AssertionFailure() << "\"" << recorded->text << "\": " << recorded->runs.size()
                                             << " glyph runs, expected " << expected.runs.size() << " for \"" << text << "\"";

    for (size_t r = 0; r < expected.runs.size(); ++r)
    {
        const auto& a = recorded->runs[r];
        const auto& e = expected.runs[r];

        if (a.glyphs != e.glyphs)
            return ::testing::AssertionFailure() << "\"" << recorded->text << "\": glyphs differ from those of \"" << text << "\"";

        for (size_t i = 0; i < e.positions.size(); ++i)
            if (a.positions[i].getDistanceFrom (e.positions[i]) > tolerance)
                return ::testing::AssertionFailure() << "\"" << recorded->text << "\": glyph " << i << " at "
                                                     << a.positions[i].toString() << ", expected " << e.positions[i].toString()
                                                     << " for box " << box.toString();
    }

    return ::testing::AssertionSuccess();
}

/** True when the two fonts have the same typeface name, height and bold / italic style. */
inline ::testing::AssertionResult sameFont (const juce::Font& actual, const juce::Font& expected)
{
    if (actual.getTypefaceName() == expected.getTypefaceName()
        && actual.getTypefaceStyle() == expected.getTypefaceStyle()
        && std::abs (actual.getHeight() - expected.getHeight()) < 1.0e-4f
        && actual.isBold() == expected.isBold()
        && actual.isItalic() == expected.isItalic())
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "font " << actual.toString() << " (" << actual.getTypefaceStyle()
                                         << "), expected " << expected.toString() << " (" << expected.getTypefaceStyle() << ")";
}

} // namespace displaytest
