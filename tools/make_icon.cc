// Writes the application icon, res/morivane.ico: a red, symmetric, four-pointed emblem with a
// white dot at its centre, as a 32x32 image in 256 colours and a 16x16 image in 16 colours.
// Run it to remake the icon after changing the drawing:
//   build/native/tools/make_icon res/morivane.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

enum colour : std::uint8_t { k_clear = 0, k_red = 1, k_dark_red = 2, k_white = 3 };

// The emblem's colour at pixel (x, y) of a size x size image, or k_clear outside it. The star is
// an astroid (sqrt|u| + sqrt|v| <= 1), so it is symmetric about both axes and both diagonals.
colour emblem_pixel(int x, int y, int size) {
  const double half = size / 2.0;
  const double u = (x + 0.5 - half) / half;
  const double v = (y + 0.5 - half) / half;
  const double star = std::sqrt(std::fabs(u)) + std::sqrt(std::fabs(v));
  const double dot_radius = size >= 32 ? 0.16 : 0.2;
  if (u * u + v * v <= dot_radius * dot_radius) return k_white;
  if (star <= 0.86) return k_red;
  if (star <= 1.0) return k_dark_red;
  return k_clear;
}

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(value & 0xff);
  out.push_back((value >> 8) & 0xff);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// One icon image in BMP form: header, palette, colour pixels bottom-up, then the 1-bit AND mask
// that makes everything outside the emblem transparent.
std::vector<std::uint8_t> icon_image(int size, int bits) {
  const int colours = 1 << bits;
  std::vector<std::uint8_t> out;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(size));
  put32(out, static_cast<std::uint32_t>(size * 2));  // colour rows and mask rows
  put16(out, 1);
  put16(out, static_cast<unsigned>(bits));
  put32(out, 0);  // no compression
  const int row_bytes = ((size * bits + 31) / 32) * 4;
  const int mask_row_bytes = ((size + 31) / 32) * 4;
  put32(out, static_cast<std::uint32_t>((row_bytes + mask_row_bytes) * size));
  put32(out, 0);
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(colours));
  put32(out, 0);

  // Palette entries are blue, green, red, reserved.
  const std::uint8_t palette[4][4] = {
      {0, 0, 0, 0}, {0x24, 0x1c, 0xe0, 0}, {0x10, 0x08, 0x90, 0}, {0xff, 0xff, 0xff, 0}};
  for (int i = 0; i < colours; ++i) {
    for (int b = 0; b < 4; ++b) out.push_back(i < 4 ? palette[i][b] : 0);
  }

  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(row_bytes), 0);
    for (int x = 0; x < size; ++x) {
      const colour c = emblem_pixel(x, y, size);
      if (bits == 8) {
        row[static_cast<std::size_t>(x)] = c;
      } else {
        row[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>(x % 2 == 0 ? c << 4 : c);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(mask_row_bytes), 0);
    for (int x = 0; x < size; ++x) {
      if (emblem_pixel(x, y, size) == k_clear) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const struct {
    int size;
    int bits;
  } images[] = {{32, 8}, {16, 4}};
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const auto& image : images) bodies.push_back(icon_image(image.size, image.bits));

  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);  // icon
  put16(out, 2);
  std::uint32_t offset = 6 + 16 * 2;
  for (std::size_t i = 0; i < std::size(images); ++i) {
    out.push_back(static_cast<std::uint8_t>(images[i].size));
    out.push_back(static_cast<std::uint8_t>(images[i].size));
    out.push_back(static_cast<std::uint8_t>(images[i].bits == 8 ? 0 : 1 << images[i].bits));
    out.push_back(0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(images[i].bits));
    put32(out, static_cast<std::uint32_t>(bodies[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());

  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
