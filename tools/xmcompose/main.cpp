// xmcompose: writes XM modules from text scores with synthesized instruments.
//
//   xmcompose song SCORE OUT.xm          arranges one score (its instrument file is named inside)
//   xmcompose tuning INSTRUMENTS OUT.xm  one note of each pitched instrument, for the tuning check
//   xmcompose render MODULE.xm OUT.wav   one pass of a module, up to where it loops, as a WAV
//                                        (44.1 kHz stereo), with its length, peak and loudness
//
// Every module written is loaded back with libxmp, and its length and order count are printed.
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compose.h"
#include "read_file.h"

namespace {

// A bare file name gives ".", so the score's instruments line is resolved from the working
// directory.
std::string DirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void Write(const xmcompose::Module& m, const std::string& out) {
  const std::vector<uint8_t> bytes = xmcompose::WriteXm(m);
  {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + out);
  }
  xmp_context ctx = xmp_create_context();
  // The module is loaded back as a check; if that fails, the file is deleted before the error is
  // raised.
  const int rc = xmp_load_module(ctx, const_cast<char*>(out.c_str()));
  if (rc != 0) {
    xmp_free_context(ctx);
    std::remove(out.c_str());
    throw std::runtime_error("libxmp cannot load the module written (" + std::to_string(rc) + ")");
  }
  xmp_module_info mi;
  xmp_get_module_info(ctx, &mi);
  // The duration of the first sequence is in milliseconds.
  std::cout << out << ": \"" << mi.mod->name << "\" " << mi.mod->len << " orders, " << mi.mod->ins
            << " instruments, " << mi.seq_data[0].duration / 1000.0 << " s, " << bytes.size()
            << " bytes\n";
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

void Render(const std::string& module, const std::string& out) {
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, module.c_str()) != 0) {
    xmp_free_context(ctx);
    throw std::runtime_error("libxmp cannot load " + module);
  }
  constexpr int kRate = 44100;
  // Format flags 0 select libxmp's default 16-bit signed stereo output.
  xmp_start_player(ctx, kRate, 0);
  std::vector<int16_t> pcm;
  xmp_frame_info fi;
  while (xmp_play_frame(ctx) == 0) {
    xmp_get_frame_info(ctx, &fi);
    // loop_count turns positive when playback wraps back to its loop point, so only one pass is
    // kept.
    if (fi.loop_count > 0) break;
    const auto* s = static_cast<const int16_t*>(fi.buffer);
    // buffer_size counts bytes; halving it gives the number of interleaved left/right int16
    // values.
    pcm.insert(pcm.end(), s, s + fi.buffer_size / 2);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  double sum = 0;
  int peak = 0;
  for (int16_t v : pcm) {
    sum += static_cast<double>(v) * v;
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  // RMS is taken over both channels and scaled to full scale; an empty render gives 0, which the
  // 1e-9 floor below turns into -180 dBFS.
  const double rms = pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.size())) / 32768;
  std::printf("%s: %.2f s, peak %.2f dBFS, RMS %.2f dBFS\n", module.c_str(),
              static_cast<double>(pcm.size()) / 2 / kRate,
              20 * std::log10(std::max(peak, 1) / 32768.0), 20 * std::log10(std::max(rms, 1e-9)));
  std::ofstream f(out, std::ios::binary);
  auto u32 = [&](uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    f.write(b, 4);
  };
  auto u16 = [&](uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    f.write(b, 2);
  };
  // Size of the PCM data in bytes, two per value.
  const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
  f.write("RIFF", 4);
  // The RIFF size counts the 36 header bytes after this field plus the data.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  // PCM format 1, two channels, byte rate of four bytes per frame, block align 4, 16 bits.
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  // Samples are written little-endian through u16.
  for (int16_t v : pcm) u16(static_cast<uint16_t>(v));
  if (!f) throw std::runtime_error("cannot write " + out);
}

}  // namespace

int main(int argc, char** argv) {
  // Every command takes exactly two paths.
  if (argc != 4) {
    std::cerr << "usage: xmcompose song SCORE OUT.xm\n       xmcompose tuning INSTRUMENTS OUT.xm\n"
                 "       xmcompose render MODULE.xm OUT.wav\n";
    return 2;
  }
  const std::string cmd = argv[1];
  try {
    if (cmd == "song") {
      Write(
          xmcompose::ComposeSong(frothwick::tools::ReadWholeFile(argv[2]), argv[2], DirOf(argv[2])),
          argv[3]);
    } else if (cmd == "render") {
      Render(argv[2], argv[3]);
    } else if (cmd == "tuning") {
      Write(xmcompose::TuningModule(frothwick::tools::ReadWholeFile(argv[2]), argv[2]), argv[3]);
    } else {
      std::cerr << "unknown command " << cmd << "\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << "xmcompose: " << e.what() << "\n";
    // Exit code 1 for errors, 2 for usage mistakes.
    return 1;
  }
  return 0;
}
