// What each runtime error code means, for the error trace and the command reference. Every
// code a command of the public header can record needs a line here (the reference generator
// refuses a header that names a code without one).
#pragma once

#include <cstdint>

// One code and its meaning, which the trace writes after the number, as in "506 image file cannot
// be loaded".
struct ErrorText {
  // Each code here matches one of the err constants that libraries pass to ReportError.
  std::int32_t code;
  // A lower-case phrase with no closing stop, because the trace appends it after the number and a
  // space.
  const char* text;
};

// The table is searched from the top, one entry at a time, so the ascending order only helps
// readers; if a code appeared twice, only its first text would ever be shown. Code 501 serves
// images and sprites alike: a caller that passes its own meaning to ReportError never reaches this
// lookup, which is how one code reads differently in each library.
inline constexpr ErrorText kErrorTexts[] = {
    {52, "array index outside the array"},
    {53, "array element size of 0"},
    {54, "array of an element kind that cannot be saved or loaded"},
    {55, "array does not exist"},
    {101, "memory for a returned string cannot be allocated"},
    {104, "array file cannot be created"},
    {105, "array file cannot be opened"},
    {109, "no array"},
    {116, "command not available in this engine"},
    {300, "animated sprite cannot be created"},
    {301, "sprite number outside 1 to 22000000"},
    {302, "sprite does not exist"},
    {303, "back-save mode above 2"},
    {304, "transparency flag above 1"},
    {311, "scale below 0 or above 250000 per cent"},
    {312, "negative size"},
    {314, "alpha value 256 or more"},
    {315, "colour component 256 or more"},
    {316, "animation delay above 22000000"},
    {317, "corner number above 3"},
    {318, "frames across outside 1 to 22000000"},
    {319, "frames down outside 1 to 22000000"},
    {320, "image number above 22000000"},
    {321, "sprite already exists"},
    {500, "image cannot be saved"},
    {501, "image number outside 1 to 22000000"},  // sprites say what it means for them
    {502, "image does not exist"},
    {506, "image file cannot be loaded"},
    {507, "image has no data to hand out"},
    {1001, "bitmap number outside 0 to 21999999"},
    {1002, "bitmap does not exist"},
    {1003, "block does not hold a picture the bitmap can take"},
    {1501, "display width or height below 1"},
    {1502, "invalid bit depth"},
    {1503, "invalid display mode"},
    {1505, "no 16-bit display mode of that size"},
    {1507, "no 32-bit display mode of that size"},
    {1508, "invalid vertex processing mode"},
    {1509, "invalid lockable-back-buffer flag"},
    {1510, "no graphics system"},
    {1511, "graphics device cannot be created"},
    {1512, "graphics device not available"},
    {1513, "out of video memory"},
    {1514, "24-bit depth asked for"},
    {3000, "second number above 22000000"},
    {3001, "sound number outside 1 to 22000000"},
    {3002, "sound file cannot be loaded"},
    {3003, "sound number already in use"},
    {3004, "sound does not exist"},
    {3005, "volume above 100"},
    {3006, "speed outside 100 to 100000"},
    {3007, "pan outside -10000 to 10000"},
    {3008, "no recording to save for this sound"},
    {3021, "sound copy cannot be created"},
    {3501, "music number outside 1 to 22000000"},
    {3502, "music file cannot be loaded"},
    {3503, "music number already in use"},
    {3504, "music does not exist"},
    {3506, "negative music speed"},
    {3508, "CD track number outside 1 to 22000000"},
    {4001, "control device cannot be used"},
    {4101, "force feedback not available"},
    {4102, "force magnitude above 100"},
    {4103, "negative force duration"},
    {4104, "force angle above 360"},
    {5101, "memory block number out of range"},
    {5102, "memory block already exists"},
    {5103, "memory block does not exist"},
    {5104, "memory for the block cannot be had"},
    {5105, "position or byte count outside the block"},
    {5106, "block size below 1 or too large"},
    {5107, "byte value outside 0 to 255"},
    {5108, "word value outside 0 to 65535"},
    {7001, "mesh number outside 1 to 21999999"},
    {7003, "mesh has no data"},
    {7801, "vector does not exist or cannot be made, or a number holds another kind"},
    {7802, "matrix does not exist or cannot be made"},
    {9001, "display mode number outside 1 to the number of display modes"},
};

// The meaning of a code, or null for a code the table does not know.
inline const char* ErrorCodeText(std::int32_t code) {
  // Write calls this for every traced record given no meaning, repeats included, because it looks
  // the text up before checking whether that command and code were already seen.
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  // With null, Write adds nothing after the number, so an unknown code such as 8003 is traced as
  // "Name(args): 8003".
  return nullptr;
}
