// A fresh folder for each test, named after the fixture, the process and the test (tests run in
// parallel), and removed after it; with the small file helpers the file tests share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace frothwick {

class TempFolderTest : public ::testing::Test {
 protected:
  // prefix: the start of the folder's name, e.g. "frothwick-files".
  explicit TempFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (prefix_ + "-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A file of the folder.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes a file of the folder and gives its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    Put(Path(name), bytes);
    return Path(name);
  }
  static void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

}  // namespace frothwick
