// sfxsynth: renders effect definitions and packs them into the game's sound archive.
//
//   sfxsynth pack ARCHIVE DEFINITION...   renders every definition into one sound archive
//   sfxsynth render DEFINITION WAVE       renders one definition into a WAV file for listening
//   sfxsynth report DEFINITION...         prints each effect's length, peak and loudness
//
// The archive is a zip holding "manifest.txt" and one WAV per effect (see docs/audio.md). Entries
// carry a fixed date, so the same definitions always give the same archive bytes.
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "read_file.h"
#include "synth.h"

namespace {

struct Built {
  sfxsynth::Effect effect;
  sfxsynth::Rendered wave;
};

Built Build(const std::string& path) {
  Built b;
  b.effect = sfxsynth::ParseEffect(frothwick::tools::ReadWholeFile(path), path);
  b.wave = sfxsynth::Render(b.effect);
  return b;
}

void Report(const Built& b) {
  std::printf("%-12s %5.2f s  peak %6.2f dBFS  loudness %6.2f dBFS (target %6.2f)  dc %+.5f\n",
              b.effect.name.c_str(), b.wave.seconds, b.wave.peakDb, b.wave.loudnessDb,
              b.effect.loudness, b.wave.dcOffset);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void Pack(const std::string& archive, const std::vector<std::string>& defs) {
  std::vector<Built> built;
  std::set<std::string> names;
  for (const auto& d : defs) {
    built.push_back(Build(d));
    if (!names.insert(built.back().effect.name).second)
      throw std::runtime_error("two effects are named " + built.back().effect.name);
    Report(built.back());
  }
  std::string manifest = "frothwick-sounds 1\n# name\tfile\tfrequency\tpan\tvolume\tloop\tcopies\n";
  std::vector<std::vector<uint8_t>> blobs;
  for (const auto& b : built) {
    const auto& e = b.effect;
    manifest += e.name + "\t" + e.name + ".wav\t" + std::to_string(e.rate) + "\t" +
                std::to_string(e.pan) + "\t" + std::to_string(e.volume) + "\t" +
                (e.loop ? "1" : "0") + "\t" + std::to_string(e.copies) + "\n";
    blobs.push_back(sfxsynth::WaveFile(b.wave.samples, e.rate));
  }
  std::remove(archive.c_str());
  int err = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) throw std::runtime_error("cannot create " + archive);
  const time_t fixedDate = 946684800;  // 2000-01-01: the archive does not change between builds
  auto add = [&](const std::string& name, const void* data, size_t size) {
    zip_source_t* src = zip_source_buffer(za, data, size, 0);
    if (src == nullptr) throw std::runtime_error(zip_strerror(za));
    const zip_int64_t idx =
        zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(src);
      throw std::runtime_error(zip_strerror(za));
    }
    zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), fixedDate, 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
  };
  add("manifest.txt", manifest.data(), manifest.size());
  for (size_t i = 0; i < built.size(); ++i)
    add(built[i].effect.name + ".wav", blobs[i].data(), blobs[i].size());
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    throw std::runtime_error("cannot write " + archive + ": " + why);
  }
}

int Usage() {
  std::cerr << "usage: sfxsynth pack ARCHIVE DEFINITION...\n"
               "       sfxsynth render DEFINITION WAVE\n"
               "       sfxsynth report DEFINITION...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  try {
    if (cmd == "pack" && argc >= 4) {
      Pack(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    } else if (cmd == "render" && argc == 4) {
      const Built b = Build(argv[2]);
      Report(b);
      WriteFile(argv[3], sfxsynth::WaveFile(b.wave.samples, b.effect.rate));
    } else if (cmd == "report") {
      for (int i = 2; i < argc; ++i) Report(Build(argv[i]));
    } else {
      return Usage();
    }
  } catch (const std::exception& e) {
    std::cerr << "sfxsynth: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
