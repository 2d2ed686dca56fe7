// Running loaded images: RDMSR answered from the substitute's processor, boot services called
// back in the UEFI calling convention, and faults inside the image reported with their offset.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "efi/image_files.h"
#include "host/pe/pe_image.h"
#include "testing/firmware_test.h"

namespace {

const std::string MsrProbeFile = MSRPROBE_FILE;
const std::string FaultProbeFile = FAULTPROBE_FILE;
const std::string FaultProbeMap = FAULTPROBE_MAP;

// The probes read their instruction from the low bits of the image handle.
EFI_HANDLE Ask(uint64_t Request) {
  return reinterpret_cast<EFI_HANDLE>(Request);
}

class ImageRun : public FirmwareTest {
protected:
  std::unique_ptr<host::LoadedImage> Load(const std::string& Path) {
    auto Loaded = host::LoadedImage::LoadFile(Path);
    EXPECT_TRUE(Loaded) << Loaded.Message();
    return Loaded ? std::move(Loaded).Value() : nullptr;
  }
};

TEST_F(ImageRun, EmulatesRdmsrFromTheSubstitutesProcessor) {
  auto Image = Load(MsrProbeFile);
  ASSERT_NE(Image, nullptr);
  Firmware.Processor().SetMsr(0x194, 0x12345678000E0000);
  host::ImageRun Run = Image->Run(Ask(0x194), Firmware.SystemTable());
  ASSERT_TRUE(Run.Returned) << Run.Error;
  EXPECT_EQ(Run.Status, 0x12345678000E0000u);
  EXPECT_EQ(Run.EmulatedMsrReads, 1u);
  EXPECT_EQ(Firmware.Processor().MsrReads(0x194), 1u);
}

// The answer fills both halves: EDX the upper, EAX the lower.
TEST_F(ImageRun, EmulatesRdmsrFromAGivenReader) {
  auto Image = Load(MsrProbeFile);
  ASSERT_NE(Image, nullptr);
  host::MsrReader Msrs = [](uint32_t Index) { return (uint64_t(0xFFFFFFFF) << 32) | Index; };
  host::ImageRun Run = Image->Run(Ask(0x1A0), Firmware.SystemTable(), Msrs);
  ASSERT_TRUE(Run.Returned) << Run.Error;
  EXPECT_EQ(Run.Status, 0xFFFFFFFF000001A0u);
}

TEST_F(ImageRun, CallsBootServicesBack) {
  auto Image = Load(FaultProbeFile);
  ASSERT_NE(Image, nullptr);
  EXPECT_EQ(Image->Headers().Subsystem, 10) << "the fault probe is an EFI application";
  host::ImageRun Run = Image->Run(Ask(4), Firmware.SystemTable());
  ASSERT_TRUE(Run.Returned) << Run.Error;
  EXPECT_EQ(Run.Status, EFI_SUCCESS);
  EXPECT_EQ(Firmware.Injector().Calls("AllocatePool"), 1u);
  EXPECT_EQ(Firmware.Injector().Calls("FreePool"), 1u);
}

TEST_F(ImageRun, PassesTheStatusOfAFailedBootService) {
  auto Image = Load(FaultProbeFile);
  ASSERT_NE(Image, nullptr);
  Firmware.Injector().Fail("AllocatePool", 1, EFI_OUT_OF_RESOURCES);
  host::ImageRun Run = Image->Run(Ask(4), Firmware.SystemTable());
  ASSERT_TRUE(Run.Returned) << Run.Error;
  EXPECT_EQ(Run.Status, EFI_OUT_OF_RESOURCES);
}

struct FaultCase {
  const char* Name;
  uint64_t Request;
  const char* Signal;
  const char* Function; // the probe function that faults
};

TEST_F(ImageRun, ReportsFaultsWithTheirImageOffset) {
  const FaultCase Cases[] = {
      {"write through a null pointer", 1, "SIGSEGV", "WriteThroughNull"},
      {"undefined instruction", 2, "SIGILL", "ExecuteUndefined"},
      {"write into read-only data", 3, "SIGSEGV", "WriteReadOnlyData"},
  };
  auto Image = Load(FaultProbeFile);
  ASSERT_NE(Image, nullptr);
  for (const FaultCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    host::ImageRun Run = Image->Run(Ask(Case.Request), Firmware.SystemTable());
    EXPECT_FALSE(Run.Returned);
    EXPECT_NE(Run.Error.find(Case.Signal), std::string::npos) << Run.Error;
    EXPECT_NE(Run.Error.find("(section .text)"), std::string::npos) << Run.Error;
    // The offset lies within the first bytes of the function that faults.
    uint64_t Function = efi_test::SymbolRva(FaultProbeMap, Case.Function);
    ASSERT_NE(Function, 0u);
    unsigned long long Offset = 0;
    auto At = Run.Error.find("image offset 0x");
    ASSERT_NE(At, std::string::npos) << Run.Error;
    ASSERT_EQ(std::sscanf(Run.Error.c_str() + At, "image offset 0x%llX", &Offset), 1);
    EXPECT_GE(Offset, Function);
    EXPECT_LT(Offset, Function + 32);
  }
  // The handlers are gone and the image can run again.
  host::ImageRun Run = Image->Run(Ask(0), Firmware.SystemTable());
  EXPECT_TRUE(Run.Returned) << Run.Error;
}

TEST_F(ImageRun, PutsBackTheFaultHandlersItFound) {
  struct sigaction Before {};
  sigaction(SIGSEGV, nullptr, &Before);
  auto Image = Load(FaultProbeFile);
  ASSERT_NE(Image, nullptr);
  Image->Run(Ask(1), Firmware.SystemTable());
  struct sigaction After {};
  sigaction(SIGSEGV, nullptr, &After);
  EXPECT_EQ(reinterpret_cast<void*>(After.sa_sigaction),
            reinterpret_cast<void*>(Before.sa_sigaction));
}

// The handler a test installs before the run; the runner must leave it the faults that are not
// the image's.
void PreviousHandler(int) {
  constexpr char Text[] = "the previous handler took the fault\n";
  ssize_t Ignored = write(STDERR_FILENO, Text, sizeof Text - 1);
  (void)Ignored;
  _exit(42);
}

// A boot service of the host's own that faults: a write to a page without access. The fault
// happens in host code while the image runs, outside the image's mapping.
EFI_STATUS EFIAPI FaultingAllocatePool(EFI_MEMORY_TYPE, UINTN, void**) {
  void* Page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile uint8_t*>(Page) = 1;
  return EFI_DEVICE_ERROR; // not reached
}

using ImageRunDeathTest = ImageRun;

TEST_F(ImageRunDeathTest, LeavesFaultsOutsideTheImageToThePreviousHandler) {
  auto Image = Load(FaultProbeFile);
  ASSERT_NE(Image, nullptr);
  EXPECT_EXIT(
      {
        struct sigaction Handler {};
        Handler.sa_handler = PreviousHandler;
        sigemptyset(&Handler.sa_mask);
        sigaction(SIGSEGV, &Handler, nullptr);
        Firmware.BootServices()->AllocatePool = FaultingAllocatePool;
        Image->Run(Ask(4), Firmware.SystemTable()); // request 4 calls AllocatePool
        std::fprintf(stderr, "the run returned\n");
        _exit(0);
      },
      ::testing::ExitedWithCode(42), "the previous handler took the fault");
}

} // namespace
