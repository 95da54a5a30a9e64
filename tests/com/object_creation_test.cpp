// SPDX-License-Identifier: MIT
#include "com/object_creation.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "com/server_registry.h"
#include "tests/support/temporary_directory.h"

namespace {

using tessaly::com::CreateInstanceByClsid;
using tessaly::com::FindInprocServer;
using tessaly::com::InprocModule;

constexpr CLSID kClass = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

class ObjectCreationTest : public ::testing::Test {
 protected:
  tessaly::test::TemporaryDirectory root_;
  tessaly::platform::SettingsStore store_{root_.Path()};
};

TEST_F(ObjectCreationTest, TheServerEntryRoundTripsThroughTheStore) {
  ASSERT_TRUE(
      tessaly::com::RegisterInprocServer(store_, kClass, "A class", "/opt/x/libx.so", "Both"));
  EXPECT_EQ(store_.ReadString("CLSID\\{11111111-2222-3333-4444-555555555555}", "@"), "A class");
  const auto entry = FindInprocServer(store_, kClass);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->module, "/opt/x/libx.so");
  EXPECT_EQ(entry->threadingModel, "Both");

  ASSERT_TRUE(tessaly::com::UnregisterInprocServer(store_, kClass));
  EXPECT_FALSE(FindInprocServer(store_, kClass).has_value());
  EXPECT_FALSE(store_.KeyExists(tessaly::com::ClassKeyPath(kClass)));
}

TEST_F(ObjectCreationTest, AnUnregisteredClassIsNotRegistered) {
  void* object = &store_;
  EXPECT_EQ(CreateInstanceByClsid(store_, kClass, nullptr, IID_IUnknown, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CreateInstanceByClsid(store_, kClass, nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ObjectCreationTest, AMissingModuleIsReported) {
  ASSERT_TRUE(tessaly::com::RegisterInprocServer(store_, kClass, "A class",
                                                 root_.Path() / "missing.so", "Both"));
  void* object = nullptr;
  EXPECT_EQ(CreateInstanceByClsid(store_, kClass, nullptr, IID_IUnknown, &object),
            CO_E_DLLNOTFOUND);

  std::string error;
  EXPECT_FALSE(InprocModule::Load(root_.Path() / "missing.so", &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST_F(ObjectCreationTest, AModuleWithoutTheEntryPointsIsAnErrorInTheModule) {
  // The C library is loaded already and exports none of the server entry points.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&std::fopen), &info), 0);
  const auto module = InprocModule::Load(info.dli_fname);
  ASSERT_TRUE(module.has_value());
  void* object = nullptr;
  EXPECT_EQ(module->CreateInstance(kClass, nullptr, IID_IUnknown, &object), CO_E_ERRORINDLL);
  EXPECT_EQ(module->RegisterServer(), CO_E_ERRORINDLL);
  EXPECT_EQ(module->CanUnloadNow(), CO_E_ERRORINDLL);
}

}  // namespace
