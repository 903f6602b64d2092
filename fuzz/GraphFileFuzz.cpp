// GraphFileFuzz: a libFuzzer target over graph files through LOADGRAPH.
// An input that starts as a PNG is that file, with the checksums of its
// chunks made right, so that changes reach the reader rather than its
// checksum test; any other input is the graph state of a picture, written
// into a PNG as SAVEGRAPH writes it. The loaded picture then takes the keys
// of a finished picture (turns, zoom), is drawn on and saved again.
#include "FileFuzz.h"

#include <vector>

#include <zlib.h>

#include "modules/GraphDisplay.h"
#include "modules/GraphFiles.h"

namespace {

std::vector<uint8_t> Pixels(PictureWidth* PictureHeight);

// The bytes with every chunk's CRC recomputed, as far as the chunks' lengths hold.
std::string WithRightChecksums(std::string bytes) {
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
    if (length > bytes.size() - at - 12)
      break;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
    for (int k = 0; k < 4; k++)
      bytes[at + 8 + length + k] = static_cast<char>(crc >> (24 - 8 * k));
    at += 12 + length;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filefuzz::StartSession();
  for (size_t i = 0; i < Pixels.size(); i++)
    Pixels[i] = static_cast<uint8_t>((i / PictureWidth + i % PictureWidth) % 7 == 0 ? 15 : 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string bytes =
      input.rfind("\x89PNG\r\n\x1a\n", 0) == 0
          ? WithRightChecksums(input)
          : GraphPngBytes(Pixels.data(), PictureWidth, PictureHeight, StandardPalette, input);
  std::string path = filefuzz::WriteInput(
      "graph.qk", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  filefuzz::RunEntry("LOADGRAPH('" + path + "')");
  if (PictureOwner && PictureOwner->takeKey)
    for (int key : {Keys::Left, Keys::Up, Keys::CtrlZ, Keys::Down, Keys::CtrlU})
      PictureOwner->takeKey(key);
  ErrorText.clear();
  const std::string after[] = {"CROSSX", "WINDOWRIGHT - WINDOWLEFT", "LINE(0, 0, 1, 1)",
                               "SAVEGRAPH('" + filefuzz::Folder + "again.qk')", "ERASE"};
  for (const std::string& e : after)
    filefuzz::RunEntry(e);
  filefuzz::EndInput();
  return 0;
}
