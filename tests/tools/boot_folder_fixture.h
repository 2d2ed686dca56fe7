// What the boot-change tests share: efivarfs-like folders made from a table of variables and
// read back, the check that no order or BootNext names a missing entry, and commands run in this
// process with their JSON captured.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/bootvar/efi_variable.h"
#include "host/firmware/firmware.h"
#include "testing/json_capture.h"
#include "testing/load_option_writer.h"
#include "testing/program_run.h"
#include "testing/test_files.h"
#include "testing/test_guids.h"
#include "tools/devpath/boot_change_commands.h"

namespace boot_change_testing {

using nlohmann::json;
using testing_writer::Bytes;
using testing_writer::Hex;
using testing_writer::Ucs2;
using testing_writer::WriteLoadOption;
using testing_writer::WriteVariableFile;

const std::string& Guid = testing_guids::GlobalVariable;
const Bytes& Sata = testing_writer::SataPath;
const char* SataText = "PciRoot(0x0)/Pci(0x1F,0x2)";
const Bytes& Pci = testing_writer::PciPath;

inline std::string HexOf(const Bytes& Data) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Text;
  for (uint8_t Byte : Data) {
    Text += Digits[Byte >> 4];
    Text += Digits[Byte & 0xF];
  }
  return Text;
}

inline Bytes Le16(std::vector<uint16_t> Numbers) {
  Bytes Out;
  for (uint16_t Number : Numbers) {
    testing_writer::AppendLittleEndian(&Out, Number, 2);
  }
  return Out;
}

inline Bytes Entry(const std::u16string& Label, const Bytes& Path = Sata, uint32_t Attributes = 1,
                   const Bytes& Optional = {}) {
  return WriteLoadOption(Attributes, Label, {Path}, Optional);
}

// Variables by name (without the GUID) and their data; every file gets attributes 7.
using Folder = std::map<std::string, Bytes>;

using testing_files::ReadFile;

class BootChangeTest : public ::testing::Test {
protected:
  // A fresh folder holding Variables.
  std::string MakeFolder(const Folder& Variables) {
    Made.push_back(std::make_unique<testing_files::TemporaryFolder>("boot_change"));
    const std::string& Dir = Made.back()->Path();
    for (const auto& [Name, Data] : Variables) {
      Bytes File = WriteVariableFile(7, Data);
      std::ofstream(Dir + "/" + Name + "-" + Guid, std::ios::binary)
          << std::string(File.begin(), File.end());
    }
    return Dir;
  }

  // A path named Name in a fresh folder of its own, for a file that is no variable.
  std::string FileBeside(const std::string& Name) {
    Made.push_back(std::make_unique<testing_files::TemporaryFolder>("boot_file"));
    return *Made.back() / Name;
  }

  // What the folder holds: variables by name, data without the attribute word (which must be 7
  // unless Attributes says otherwise).
  static Folder Contents(const std::string& Dir) {
    Folder Found;
    for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
      std::string Name = Item.path().filename().string();
      std::string Data = ReadFile(Item.path());
      EXPECT_GE(Data.size(), 4u) << Name;
      EXPECT_EQ(Name.substr(Name.size() - Guid.size()), Guid);
      Found[Name.substr(0, Name.size() - Guid.size() - 1)] = Bytes(Data.begin() + 4, Data.end());
    }
    return Found;
  }

  // Every file's bytes, attribute word included.
  static std::map<std::string, std::string> Raw(const std::string& Dir) {
    std::map<std::string, std::string> Files;
    for (const auto& Item : std::filesystem::directory_iterator(Dir)) {
      Files[Item.path().filename().string()] = ReadFile(Item.path());
    }
    return Files;
  }

  // No order or BootNext names an entry the folder does not hold.
  static void ExpectConsistent(const std::string& Dir) {
    Folder Found = Contents(Dir);
    for (const char* Order : {"BootOrder", "DriverOrder", "BootNext"}) {
      auto Variable = Found.find(Order);
      if (Variable == Found.end()) {
        continue;
      }
      host::LoadOptionKind Kind = std::string(Order) == "DriverOrder" ? host::LoadOptionKind::Driver
                                                                      : host::LoadOptionKind::Boot;
      for (uint16_t Number : host::DecodeOptionOrder(Variable->second).Numbers) {
        std::string Name = host::LoadOptionVariableName({Kind, Number});
        EXPECT_EQ(Found.count(Name), 1u) << Order << " names " << Name << ", which is gone";
      }
    }
  }

  // Runs Command in this process; its exit status and standard output as JSON.
  static std::pair<int, json> RunJson(const std::function<int()>& Command) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int Exit = Command();
    std::string Output = ::testing::internal::GetCapturedStdout();
    std::string Errors = ::testing::internal::GetCapturedStderr();
    json Document = json::parse(Output, nullptr, false);
    EXPECT_FALSE(Document.is_discarded()) << Output << Errors;
    if (Document.is_object()) {
      testing_json::Capture(
          Document.contains("command") ? "boot-" + Document["command"].get<std::string>() : "error",
          Output);
    }
    return {Exit, Document};
  }

  static devpath::ChangeOptions Change(const std::string& Dir, bool DryRun = false) {
    devpath::ChangeOptions Options;
    Options.Directory = Dir;
    Options.Json = true;
    Options.DryRun = DryRun;
    return Options;
  }

  host::Firmware Firmware;
  std::vector<std::unique_ptr<testing_files::TemporaryFolder>> Made;
};
} // namespace boot_change_testing
