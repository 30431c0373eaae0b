// The bitmap loader of Orvando's side picture: a packed device-independent
// bitmap (header, colour table, bits) of any size and kind is either refused
// or drawn from bytes that are all inside it.

#include "fuzz_support.h"
#include "wizard/side_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvando::CDib dib;
  if (!dib.Load(std::vector<std::uint8_t>(data, data + size))) {
    fuzz::Check(!dib.Loaded(), "a refused bitmap is kept");
    return 0;
  }
  auto pixels = dib.Draw();
  (void)pixels;
  dib.Width();
  dib.Height();
  dib.BitCount();
  return 0;
}
