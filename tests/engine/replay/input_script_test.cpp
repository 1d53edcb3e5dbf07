/*
 * Tests parsing of replay scripts: "seed N" lines, "frame key…" lines and "frame pad N …" lines,
 * with # starting a comment outside quoted names. parse fills seed, changes (the key set per
 * frame) and pads (each slot's frame-to-state entries). keysAt and padAt return the state in force
 * at a given frame. FormatSeedLine, FormatScriptLine and FormatPadLine write lines that parse back
 * to the same state. Failures produce "line N: reason" messages, and bytes quoted from the script
 * are escaped and capped in length.
 */
#include "engine/replay/input_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/keyboard/scan_codes.h"

namespace {

// Dereferences findKey's result without a check, so only key names that exist may be passed.
std::uint8_t Code(const char* name) { return keyboard::findKey(name)->scanCode; }

TEST(InputScript, KeysHoldFromTheirFrameOnAndRoundTripThroughTheirLines) {
  InputScript script;
  std::string error;
  // Frame 10 is named twice with the same keys, and "25" with no keys clears them. This gives
  // empty keys for frames 0–9, {Up, Space} for 10–24, and empty keys from 25 on.
  ASSERT_TRUE(script.parse("# a recording\nseed -42\n0\n10 Up Space  # fire while driving\n"
                           "10 Space Up Space\n25\n",
                           &error))
      << error;
  EXPECT_EQ(script.seed, -42);
  // Frame 9 resolves to the entry made at frame 0, the latest change at or before it; keysAt hands
  // back a pointer into changes, not a copy.
  EXPECT_EQ(script.keysAt(9), &script.changes.at(0));
  EXPECT_TRUE(script.keysAt(9)->empty());
  const KeySet upSpace = *script.keysAt(24);
  KeySet want{Code("Up"), Code("Space")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(upSpace, want);  // sorted, each key once
  InputScript again;
  // The formatted seed and key lines must parse back to the same seed and key set.
  ASSERT_TRUE(again.parse(FormatSeedLine(-42) + "\n" + FormatScriptLine(10, upSpace) + "\n", &error));
  EXPECT_EQ(again.seed, -42);
  EXPECT_EQ(*again.keysAt(10), upSpace);
  // Frame 1000 falls under the empty change at frame 25.
  EXPECT_TRUE(script.keysAt(1000)->empty());

  InputScript none;
  ASSERT_TRUE(none.parse("5 Left\n", &error));
  // Before a script's first key line, keysAt gives null rather than an empty set, and with no seed
  // line the seed stays unset.
  EXPECT_EQ(none.keysAt(4), nullptr);
  EXPECT_FALSE(none.seed.has_value());
}

// A script may come from someone else: its bytes reach the terminal only as printable text,
// and an error line repeats a bounded part of it.
TEST(InputScript, ErrorLinesQuoteControlBytesAndStayShort) {
  // A 50,000,000-byte key name: the expected error quotes only its first 40 bytes, then gives the
  // total length.
  const std::string hugeKey(50 * 1000 * 1000, 'K');
  const struct {
    std::string text, error;
  } cases[] = {
      {"5 \033]0;title\007\033[2J\n", "line 1: unknown key: \"\\x1b]0;title\\x07\\x1b[2J\""},
      {"\x9b" "31m Up\n", "line 1: not a frame number: \"\\x9b" "31m\""},
      {"1 say\"\\x\n", "line 1: unknown key: \"say\\x22\\x5cx\""},
      {"1 " + hugeKey + "\n", "line 1: unknown key: \"" + std::string(40, 'K') + "\"... (50000000 bytes)"},
  };
  // Each case expects the whole message to match. Escape, non-ASCII, quote and backslash bytes
  // appear as lowercase \xNN, so no control byte reaches the output.
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
  InputScript script;
  std::string error;
  EXPECT_FALSE(script.parse("1 pad 1 \x1b[2J=5\n", &error));
  // Shows the same escaping inside a pad axis token.
  EXPECT_EQ(error, "line 1: unknown pad axis: \"\\x1b[2J=5\"");
}

// Only the start of each message is compared, so a reason may be followed by a quoted token. The
// cases show frame numbers above 32 bits or below zero are refused, pad numbers run 1–8, stick
// axes run -1000 to 1000, and triggers run 0 to 1000.
TEST(InputScript, RefusesBadLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"0\n-1 Up\n", "line 2: not a frame number"},
      {"4294967296\n", "line 1: not a frame number"},
      {"12x Up\n", "line 1: not a frame number"},
      {"3 Up Warp\n", "line 1: unknown key: \"Warp\""},
      {"seed\n", "line 1: seed takes one whole number"},
      {"seed 1.5\n", "line 1: seed takes one whole number"},
      {"seed 99999999999\n", "line 1: seed takes one whole number"},
      {"\nseed 1 2\n", "line 2: seed takes one whole number"},
      {"5 pad\n", "line 1: pad takes a number from 1 to 8"},
      {"5 pad 0 A\n", "line 1: pad takes a number from 1 to 8: \"0\""},
      {"5 pad 9\n", "line 1: pad takes a number from 1 to 8: \"9\""},
      {"5 pad 1x\n", "line 1: pad takes a number from 1 to 8: \"1x\""},
      {"5 pad 1 Z\n", "line 1: unknown pad button: \"Z\""},
      {"5 pad 1 Up\n", "line 1: unknown pad button: \"Up\""},
      {"5 pad 1 Wheel=3\n", "line 1: unknown pad axis: \"Wheel=3\""},
      {"5 pad 1 LeftX=1001\n", "line 1: LeftX takes a whole number from -1000 to 1000: \"LeftX=1001\""},
      {"5 pad 1 LeftY=\n", "line 1: LeftY takes a whole number from -1000 to 1000"},
      {"5 pad 1 RightX=5.5\n", "line 1: RightX takes a whole number from -1000 to 1000"},
      {"5 pad 1 LeftTrigger=-1\n", "line 1: LeftTrigger takes a whole number from 0 to 1000"},
      {"5 pad 1 RightTrigger=99999999999999999999\n", "line 1: RightTrigger takes a whole number"},
      {"5 pad 1 off A\n", "line 1: nothing may follow off: \"A\""},
      {"5 pad 1 A off\n", "line 1: unknown pad button: \"off\""},
      {"5 pad 1 name=Pad\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"Pad\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"Pad # X\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"a\"b\"\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"a\\q\"\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"a\\x4\"\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"a\\\"\n", "line 1: pad name must be in quotes"},
      {"5 pad 1 name=\"a\\x00\"\n", "line 1: pad name may not hold a zero byte"},
      {"5 pad 1 A\"\n", "line 1: unknown pad button"},
      {"5 pad 1 off rumble\n", "line 1: nothing may follow off"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
    // rfind at position 0 is a starts-with test.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave: " << error;
  }
}

// Pad lines hold one pad's whole state from their frame on, beside the keys, and write back
// to lines that read the same.
TEST(InputScript, PadLinesHoldEachPadsWholeStateApartFromTheKeys) {
  InputScript script;
  std::string error;
  // "PAD 1" shows the keyword is matched without regard to case, and that a bare pad line plugs
  // the pad in with nothing pressed. "+250" is accepted as a number.
  ASSERT_TRUE(script.parse("3 Up\n"
                           "5 pad 2 a dpadleft LeftX=-1000 RightTrigger=+250 LeftY=0\n"
                           "5 PAD 1\n"
                           "9 Space\n"
                           "12 pad 2 off\n"
                           "20 pad 2 Touchpad RightY=1000\n",
                           &error))
      << error;
  EXPECT_EQ(*script.keysAt(5), KeySet{Code("Up")});  // pad lines leave the keys alone
  // padAt takes a zero-based slot, so slot 1 is "pad 2". Before its first line, the slot reads as
  // not connected.
  EXPECT_FALSE(script.padAt(1, 4).connected);        // not named yet: not connected
  const keyboard::PadState pad2 = script.padAt(1, 11);
  EXPECT_TRUE(pad2.connected);
  // The test expects A at bit 0 and DpadLeft at bit 13. Axes are in a six-entry array, with LeftX
  // first and RightTrigger last.
  EXPECT_EQ(pad2.buttons, (1u << 0) | (1u << 13));
  EXPECT_EQ(pad2.axes, (std::array<std::int16_t, 6>{-1000, 0, 0, 0, 0, 250}));
  keyboard::PadState bare;
  bare.connected = true;
  // Slot 0 was plugged in at frame 5 with no buttons and keeps that state up to frame 1000.
  EXPECT_EQ(script.padAt(0, 1000), bare);
  // "off" at frame 12 gives a default-constructed PadState, so the pad is not connected.
  EXPECT_EQ(script.padAt(1, 12), keyboard::PadState{});
  EXPECT_EQ(script.padAt(1, 20).buttons, 1u << 20);
  // Slots outside 0–7 read as not connected instead of failing.
  for (int bad : {-1, 8}) EXPECT_FALSE(script.padAt(bad, 20).connected);

  // The formatter writes canonical names, leaves out zero axes and the "+" sign, and writes the
  // slot one-based.
  EXPECT_EQ(FormatPadLine(5, 1, pad2), "5 pad 2 A DpadLeft LeftX=-1000 RightTrigger=250");
  EXPECT_EQ(FormatPadLine(12, 1, keyboard::PadState{}), "12 pad 2 off");
  std::string again;
  // Rewrites each slot's entries in frame order, passing the previous state as before so the
  // formatter can leave out what carries over.
  for (int slot = 0; slot < keyboard::kMaxPads; ++slot) {
    const keyboard::PadState* before = nullptr;
    for (const auto& [frame, pad] : script.pads[static_cast<std::size_t>(slot)]) {
      again += FormatPadLine(frame, slot, pad, before) + "\n";
      before = &pad;
    }
  }
  InputScript back;
  ASSERT_TRUE(back.parse(again, &error)) << error;
  // Only pad lines were written, so changes stays empty. empty() still reports false because the
  // pads count.
  EXPECT_EQ(back.pads, script.pads);
  EXPECT_TRUE(back.changes.empty());
  EXPECT_FALSE(back.empty());
  EXPECT_TRUE(InputScript().empty());
}

// A pad line may say who the pad is; one that does not keeps who it was while it stays plugged in.
TEST(InputScript, PadNamesAndRumbleCarryOverUntilThePadIsUnplugged) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.parse("1 pad 1 name=\"Pad  \\\"X\\\" # \\\\ \\x01\\xC3\" rumble A # comment \"\n"
                           "2 pad 1 B\n"
                           "3 pad 1 rumble\n"
                           "4 pad 1 NAME=\"\" X\n"
                           "5 pad 1 off\n"
                           "6 pad 1 Y\n"
                           "8 pad 2 name=\"Later\"\n"
                           "7 pad 2 A\n",
                           &error))
      << error;
  const struct {
    int slot;
    std::uint32_t frame;
    const char* name;
    bool rumble;
    std::uint32_t buttons;
  } cases[] = {
      {0, 1, "Pad  \"X\" # \\ \x01\xC3", true, 1u << 0},
      {0, 2, "Pad  \"X\" # \\ \x01\xC3", true, 1u << 1},
      {0, 3, "", true, 0},  // says rumble alone: no name
      {0, 4, "", false, 1u << 2},
      {0, 6, "", false, 1u << 3},  // plugged in again: its own name, not the old one
      {1, 7, "", false, 1u << 0},  // the line after it in the file is a later frame
      {1, 8, "Later", false, 0},
  };
  // The table checks what name, rumble and buttons each line leaves in force. It covers carry-over
  // while plugged in, the reset after "off", and lines given out of frame order.
  for (const auto& c : cases) {
    const keyboard::PadState pad = script.padAt(c.slot, c.frame);
    EXPECT_TRUE(pad.connected) << c.frame;
    EXPECT_EQ(pad.name, c.name) << c.frame;
    EXPECT_EQ(pad.rumble, c.rumble) << c.frame;
    EXPECT_EQ(pad.buttons, c.buttons) << c.frame;
  }
  const keyboard::PadState named = script.padAt(0, 1);
  // When formatting, quote, #, backslash and non-printable bytes are all written as lowercase \x
  // escapes. The parse accepted \" and \\, but they come back in \x form.
  EXPECT_EQ(FormatPadLine(1, 0, named),
            "1 pad 1 name=\"Pad  \\x22X\\x22 \\x23 \\x5c \\x01\\xc3\" rumble A");
  // Given the earlier state, the name and rumble that carry over are left off the line.
  EXPECT_EQ(FormatPadLine(2, 0, script.padAt(0, 2), &named), "2 pad 1 B");
  // The empty name must be written out, since leaving it off would carry the old name over.
  EXPECT_EQ(FormatPadLine(4, 0, script.padAt(0, 4), &named), "4 pad 1 name=\"\" X");
  const keyboard::PadState unplugged = script.padAt(0, 5);
  // After an unplug there is no name to carry over, so none is written.
  EXPECT_EQ(FormatPadLine(6, 0, script.padAt(0, 6), &unplugged), "6 pad 1 Y");
}

}  // namespace
