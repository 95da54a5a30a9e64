// SPDX-License-Identifier: MIT
// The filter module through its exports: class objects, unloading,
// registration with tessaly-regsvr and creation by class ID.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "com/ComPtr.h"
#include "com/object_creation.h"
#include "com/server_registry.h"
#include "dshow/filter_registry.h"
#include "dshow/interfaces.h"
#include "tessaly/cut_analyzer.h"
#include "tests/com/test_object.h"
#include "tests/filter/module_fixture.h"

namespace tessaly::test {
namespace {

using com::ComPtr;
using com::InprocModule;

InprocModule LoadFilterModule() {
  std::string error;
  auto module = InprocModule::Load(kFilterModule, &error);
  EXPECT_TRUE(module.has_value()) << error;
  return *module;
}

TEST(FilterModule, ServesOnlyItsOwnClass) {
  const InprocModule module = LoadFilterModule();
  constexpr CLSID kForeign = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* out = &out;
  EXPECT_EQ(module.GetClassObject(kForeign, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(module.CreateInstance(kForeign, nullptr, IID_IUnknown, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(module.GetClassObject(CLSID_CutAnalyzerFilter, IID_IBaseFilter, &out), E_NOINTERFACE);

  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(module.CreateInstance(CLSID_CutAnalyzerFilter, nullptr, IID_IBaseFilter,
                                  filter.ReceiveVoid()),
            S_OK);
  CLSID clsid = GUID_NULL;
  ASSERT_EQ(filter->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CutAnalyzerFilter);
  for (LPCWSTR name : {L"Input", L"Output"}) {
    ComPtr<IPin> pin;
    EXPECT_EQ(filter->FindPin(name, pin.Receive()), S_OK);
  }
}

TEST(FilterModule, CanUnloadOnlyWithoutObjectsOrLocks) {
  const InprocModule module = LoadFilterModule();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(
      module.GetClassObject(CLSID_CutAnalyzerFilter, IID_IClassFactory, factory.ReceiveVoid()),
      S_OK);
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
  ComPtr<ICutAnalyzerControl> control;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICutAnalyzerControl, control.ReceiveVoid()), S_OK);
  factory.Reset();
  EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
  control.Reset();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(FilterModule, AggregatesOnlyThroughIUnknown) {
  const InprocModule module = LoadFilterModule();
  OuterObject outer;
  void* out = nullptr;
  EXPECT_EQ(module.CreateInstance(CLSID_CutAnalyzerFilter, &outer, IID_ICutAnalyzerControl, &out),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(module.CreateInstance(CLSID_CutAnalyzerFilter, &outer, IID_IUnknown, &out), S_OK);
  outer.SetInner(static_cast<IUnknown*>(out));
  ICutAnalyzerControl* control = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ICutAnalyzerControl, reinterpret_cast<void**>(&control)),
            S_OK);
  IUnknown* identity = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  control->Release();
  EXPECT_EQ(outer.References(), 1u);
  outer.ReleaseInner();
  EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(FilterModule, RegistersListsAndUnregistersThroughTheTool) {
  IsolatedSettings settings;
  const auto registered = RunRegistrationTool(
      Words({settings.RootArgument(), Quoted(kFilterModule)}), settings.Scratch());
  ASSERT_EQ(registered.exitCode, 0) << registered.output;

  // The server entry.
  const auto server = com::FindInprocServer(settings.Store(), CLSID_CutAnalyzerFilter);
  ASSERT_TRUE(server.has_value());
  EXPECT_EQ(std::filesystem::weakly_canonical(server->module),
            std::filesystem::weakly_canonical(kFilterModule));
  EXPECT_EQ(server->threadingModel, "Both");

  // The filter registration.
  const auto filters = dshow::ListRegisteredFilters(settings.Store());
  ASSERT_EQ(filters.size(), 1u);
  const auto& filter = filters[0];
  EXPECT_EQ(filter.clsid, CLSID_CutAnalyzerFilter);
  EXPECT_EQ(filter.name, "Tessaly (Morvane)");
  EXPECT_EQ(filter.merit, MERIT_DO_NOT_USE);
  ASSERT_EQ(filter.pins.size(), 2u);
  EXPECT_EQ(filter.pins[0].name, "Input");
  EXPECT_FALSE(filter.pins[0].output);
  EXPECT_EQ(filter.pins[1].name, "Output");
  EXPECT_TRUE(filter.pins[1].output);
  for (const auto& pin : filter.pins) {
    EXPECT_FALSE(pin.rendered || pin.zeroAllowed || pin.manyAllowed);
    ASSERT_EQ(pin.mediaTypes.size(), 1u);
    EXPECT_EQ(pin.mediaTypes[0].majorType, GUID_NULL);
    EXPECT_EQ(pin.mediaTypes[0].minorType, GUID_NULL);
  }

  const auto listed =
      RunRegistrationTool(Words({settings.RootArgument(), "-l"}), settings.Scratch());
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.output.find("\"Tessaly (Morvane)\""), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("0x00200000"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("pin \"Input\" input"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("pin \"Output\" output"), std::string::npos) << listed.output;

  // Created by class ID through the registration.
  ComPtr<ICutAnalyzerControl> control;
  ASSERT_EQ(com::CreateInstanceByClsid(settings.Store(), CLSID_CutAnalyzerFilter, nullptr,
                                       IID_ICutAnalyzerControl, control.ReceiveVoid()),
            S_OK);
  control.Reset();
  ComPtr<IBaseFilter> viaCoCreate;
  EXPECT_EQ(CoCreateInstance(CLSID_CutAnalyzerFilter, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IBaseFilter, viaCoCreate.ReceiveVoid()),
            S_OK);
  viaCoCreate.Reset();

  const auto unregistered = RunRegistrationTool(
      Words({settings.RootArgument(), "-u", Quoted(kFilterModule)}), settings.Scratch());
  ASSERT_EQ(unregistered.exitCode, 0) << unregistered.output;
  EXPECT_TRUE(dshow::ListRegisteredFilters(settings.Store()).empty());
  EXPECT_FALSE(com::FindInprocServer(settings.Store(), CLSID_CutAnalyzerFilter).has_value());
  void* out = nullptr;
  EXPECT_EQ(com::CreateInstanceByClsid(settings.Store(), CLSID_CutAnalyzerFilter, nullptr,
                                       IID_IUnknown, &out),
            REGDB_E_CLASSNOTREG);
  const auto empty =
      RunRegistrationTool(Words({settings.RootArgument(), "-l"}), settings.Scratch());
  EXPECT_NE(empty.output.find("no filters registered"), std::string::npos) << empty.output;
}

// Registering with a umask that lets everyone write (a root shell after
// `umask 000`) must not let another user point the class at a module of
// their own: every entry stays writable by the store's owner only.
TEST(RegistrationTool, LeavesNoEntryOthersCanChangeWhateverTheUmask) {
  IsolatedSettings settings;
  const mode_t previous = ::umask(0);
  const auto registered = RunRegistrationTool(
      Words({settings.RootArgument(), Quoted(kFilterModule)}), settings.Scratch());
  ::umask(previous);
  ASSERT_EQ(registered.exitCode, 0) << registered.output;
  ASSERT_TRUE(com::FindInprocServer(settings.Store(), CLSID_CutAnalyzerFilter).has_value());

  std::vector<std::filesystem::path> entries = {settings.Store().Root()};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(entries[0])) {
    entries.push_back(entry.path());
  }
  EXPECT_GT(entries.size(), 10u) << "the registration wrote its keys";
  for (const auto& entry : entries) {
    struct stat status {};
    ASSERT_EQ(::lstat(entry.c_str(), &status), 0) << entry;
    EXPECT_EQ(status.st_mode & (S_IWGRP | S_IWOTH), 0u) << entry << " is writable by others";
    EXPECT_EQ(status.st_mode & S_IROTH, static_cast<mode_t>(S_IROTH)) << entry;
  }
}

TEST(RegistrationTool, RefusesBadCommandLinesAndModules) {
  IsolatedSettings settings;
  struct Case {
    std::string arguments;
    int exitCode;
  };
  const Case cases[] = {
      {"", 2},
      {"-u", 2},
      {"--root", 2},
      {Words({"-x", Quoted(kFilterModule)}), 2},
      {Words({Quoted(kFilterModule), Quoted(kFilterModule)}), 2},
      {Words({settings.RootArgument(), Quoted(settings.Scratch() / "missing.so")}), 1},
      {"--help", 0},
  };
  for (const Case& c : cases) {
    const auto run = RunRegistrationTool(c.arguments, settings.Scratch());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
  }
  EXPECT_TRUE(dshow::ListRegisteredFilters(settings.Store()).empty());
}

TEST(RegistrationTool, SaysWhichStoreItCannotWriteAndHowToUseAnother) {
  IsolatedSettings settings;
  // A store below a plain file cannot be created, even by root.
  const auto blocker = settings.Scratch() / "blocker";
  std::ofstream(blocker) << "not a directory";
  const auto root = blocker / "settings";
  for (const std::string action : {"", "-u"}) {
    const auto run = RunRegistrationTool(
        Words({"--root", Quoted(root), action, Quoted(kFilterModule)}), settings.Scratch());
    EXPECT_EQ(run.exitCode, 1) << action << "\n" << run.output;
    EXPECT_NE(run.output.find("cannot write the settings store " + root.string()),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("TESSALY_SETTINGS_ROOT=DIR"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--root DIR"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("registered "), std::string::npos) << run.output;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
}

}  // namespace
}  // namespace tessaly::test
