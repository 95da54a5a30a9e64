// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "com/CFactoryTemplate.h"
#include "com/ComPtr.h"
#include "tests/com/test_object.h"

namespace {

using tessaly::com::ComPtr;

// {5E2A9B61-0C3D-4F7E-9B18-2A4C6E8D0F13}
DEFINE_GUID(CLSID_TestObject, 0x5E2A9B61, 0x0C3D, 0x4F7E, 0x9B, 0x18, 0x2A, 0x4C, 0x6E, 0x8D, 0x0F,
            0x13);

// What the creation functions below do, set by each test.
struct Creation {
  HRESULT reported = S_OK;
  bool returnObject = true;
  bool destroyed = false;
};
Creation* currentCreation = nullptr;

CUnknown* WINAPI CreateTestObject(LPUNKNOWN outer, HRESULT* phr) {
  *phr = currentCreation->reported;
  if (!currentCreation->returnObject) return nullptr;
  return new CTestObject(outer, &currentCreation->destroyed);
}

class ClassFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { currentCreation = &creation_; }
  void TearDown() override { currentCreation = nullptr; }

  ComPtr<IClassFactory> Factory() {
    ComPtr<IClassFactory> factory;
    auto* made = new CClassFactory(&entry_);
    made->AddRef();
    factory = ComPtr<IClassFactory>::Adopt(made);
    return factory;
  }

  Creation creation_;
  const CFactoryTemplate entry_{L"test object", &CLSID_TestObject, CreateTestObject, nullptr,
                                nullptr};
};

TEST_F(ClassFactoryTest, CreatesTheObjectAndHandsOutTheAskedInterface) {
  ComPtr<ITestValue> value;
  ASSERT_EQ(Factory()->CreateInstance(nullptr, IID_ITestValue, value.ReceiveVoid()), S_OK);
  EXPECT_EQ(value->Value(), 42);
  value.Reset();
  EXPECT_TRUE(creation_.destroyed);
}

TEST_F(ClassFactoryTest, AnAggregatingCallerMustAskForIUnknown) {
  OuterObject outer;
  void* out = &outer;
  EXPECT_EQ(Factory()->CreateInstance(&outer, IID_ITestValue, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);

  void* inner = nullptr;
  ASSERT_EQ(Factory()->CreateInstance(&outer, IID_IUnknown, &inner), S_OK);
  outer.SetInner(static_cast<IUnknown*>(inner));
  ITestValue* value = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
  IUnknown* identity = nullptr;
  ASSERT_EQ(value->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  value->Release();
  outer.ReleaseInner();
  EXPECT_TRUE(creation_.destroyed);
}

TEST_F(ClassFactoryTest, AFailedCreationDiscardsTheObjectAndReportsTheFailure) {
  creation_.reported = E_FAIL;
  void* out = &creation_;
  EXPECT_EQ(Factory()->CreateInstance(nullptr, IID_ITestValue, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(creation_.destroyed);
}

TEST_F(ClassFactoryTest, NoObjectWithoutAFailureCountsAsOutOfMemory) {
  creation_.returnObject = false;
  void* out = nullptr;
  EXPECT_EQ(Factory()->CreateInstance(nullptr, IID_ITestValue, &out), E_OUTOFMEMORY);
}

TEST_F(ClassFactoryTest, AnInterfaceTheObjectLacksDestroysIt) {
  void* out = nullptr;
  EXPECT_EQ(Factory()->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_TRUE(creation_.destroyed);
}

TEST_F(ClassFactoryTest, LiveFactoriesAndServerLocksKeepTheModuleLoaded) {
  const long before = CClassFactory::ServerLocks();
  {
    ComPtr<IClassFactory> factory = Factory();
    EXPECT_EQ(CClassFactory::ServerLocks(), before + 1);
    factory->LockServer(TRUE);
    EXPECT_EQ(CClassFactory::ServerLocks(), before + 2);
    factory->LockServer(FALSE);
  }
  EXPECT_EQ(CClassFactory::ServerLocks(), before);
}

}  // namespace
