#pragma once
// The wizard's side picture: a packed device-independent bitmap (CDib) and
// the window that paints it with its own palette (CBmp256). The bitmap is the
// program's resource 148, a 256-colour picture drawn by the program itself.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/window.h"

namespace orvando {

inline constexpr int IDB_SIDE_PICTURE = 148;
inline constexpr int IDC_SIDE_PICTURE = 1091;

// Offsets of the bitmap information header (40 bytes, little-endian).
namespace dib {
inline constexpr std::size_t kHeaderSize = 0;    // 32 bits: 40
inline constexpr std::size_t kWidth = 4;         // signed 32
inline constexpr std::size_t kHeight = 8;        // signed 32; positive: rows bottom-up
inline constexpr std::size_t kPlanes = 12;       // 16 bits
inline constexpr std::size_t kBitCount = 14;     // 16 bits
inline constexpr std::size_t kCompression = 16;  // 0: none
inline constexpr std::size_t kSizeImage = 20;
inline constexpr std::size_t kXPelsPerMeter = 24;
inline constexpr std::size_t kYPelsPerMeter = 28;
inline constexpr std::size_t kClrUsed = 32;
inline constexpr std::size_t kClrImportant = 36;
inline constexpr std::size_t kInfoHeaderBytes = 40;
}  // namespace dib

struct PaletteEntry {
  std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};

// A logical palette: version and entries.
struct LogPalette {
  std::uint16_t version = 0x300;
  std::vector<PaletteEntry> entries;
};

class CDib {
 public:
  // Takes the bitmap bytes (header, colour table, bits). False, with nothing
  // kept, when they are shorter than their header says or of a kind this
  // program does not draw (compressed, planes other than 1, another bit depth).
  bool Load(std::vector<std::uint8_t> bitmap);

  int Width() const;
  int Height() const;
  int BitCount() const;
  std::uint32_t ImageSize() const { return m_dwImageSize; }
  std::uint32_t Colors() const { return m_nColors; }
  const std::optional<LogPalette>& Palette() const { return m_Palette; }
  bool Loaded() const { return m_lpBMIH != nullptr; }

  // The whole picture at its own size, rows top first, colours from the colour table.
  platform::ui::Pixels Draw() const;

 private:
  std::vector<std::uint8_t> m_Bytes;
  const std::uint8_t* m_lpvColorTable = nullptr;
  const std::uint8_t* m_lpImage = nullptr;
  const std::uint8_t* m_lpBMIH = nullptr;
  std::uint32_t m_dwImageSize = 0;
  std::uint32_t m_nColors = 0;
  std::optional<LogPalette> m_Palette;
};

// Paints one bitmap over a static picture of a window (the side picture
// control of every page), at the bitmap's own size, without stretching.
class CBmp256 {
 public:
  bool LoadResource(int id);
  // Takes over the control: from now on it shows this bitmap.
  bool SubclassDlgItem(int id, platform::ui::Window& parent);
  void OnPaint();

 private:
  CDib m_Dib;
  platform::ui::StaticPicture* m_pControl = nullptr;
};

// The bytes of a bitmap resource of the program; empty for an id it does not have.
std::vector<std::uint8_t> LoadBitmapResource(int id);

}  // namespace orvando
