// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "com/CUnknown.h"
#include "com/ComPtr.h"
#include "tests/com/test_object.h"

namespace {

using tessaly::com::ComPtr;

// Creates a stand-alone test object and returns its ITestValue.
ComPtr<ITestValue> MakeObject(bool* destroyed) {
  auto* object = new CTestObject(nullptr, destroyed);
  ComPtr<ITestValue> value;
  EXPECT_EQ(object->NonDelegatingQueryInterface(IID_ITestValue, value.ReceiveVoid()), S_OK);
  return value;
}

TEST(CUnknown, AStandAloneObjectIsItsOwnIdentityAndDiesWithItsLastReference) {
  bool destroyed = false;
  ComPtr<ITestValue> value = MakeObject(&destroyed);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->Value(), 42);

  ComPtr<IUnknown> first;
  ComPtr<IUnknown> second;
  ASSERT_EQ(value->QueryInterface(IID_IUnknown, first.ReceiveVoid()), S_OK);
  ComPtr<ITestValue> again;
  ASSERT_EQ(first->QueryInterface(IID_ITestValue, again.ReceiveVoid()), S_OK);
  ASSERT_EQ(again->QueryInterface(IID_IUnknown, second.ReceiveVoid()), S_OK);
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(again.Get(), value.Get());

  first.Reset();
  second.Reset();
  again.Reset();
  EXPECT_FALSE(destroyed);
  value.Reset();
  EXPECT_TRUE(destroyed);
}

TEST(CUnknown, RefusesUnknownInterfacesAndNullOutPointers) {
  bool destroyed = false;
  ComPtr<ITestValue> value = MakeObject(&destroyed);
  void* out = &destroyed;
  EXPECT_EQ(value->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(value->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(GetInterface(value.Get(), nullptr), E_POINTER);
}

TEST(CUnknown, AnAggregatedObjectSharesTheOuterIdentityAndReferenceCount) {
  OuterObject outer;
  bool destroyed = false;
  auto* inner = new CTestObject(&outer, &destroyed);
  // The outer object holds the inner's non-delegating unknown.
  void* innerUnknown = nullptr;
  ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IUnknown, &innerUnknown), S_OK);
  outer.SetInner(static_cast<IUnknown*>(innerUnknown));
  ASSERT_EQ(outer.References(), 1u);

  ITestValue* value = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
  EXPECT_EQ(outer.References(), 2u);  // the inner's interface counts on the outer
  EXPECT_EQ(value->Value(), 42);

  IUnknown* identity = nullptr;
  ASSERT_EQ(value->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  EXPECT_EQ(outer.References(), 3u);
  identity->Release();
  value->AddRef();
  EXPECT_EQ(outer.References(), 3u);
  value->Release();
  value->Release();
  EXPECT_EQ(outer.References(), 1u);
  EXPECT_FALSE(destroyed);

  outer.ReleaseInner();
  EXPECT_TRUE(destroyed);
}

TEST(CUnknown, CountsTheModulesLiveObjects) {
  const long before = CUnknown::ObjectsActive();
  bool destroyed = false;
  ComPtr<ITestValue> value = MakeObject(&destroyed);
  EXPECT_EQ(CUnknown::ObjectsActive(), before + 1);
  value.Reset();
  EXPECT_EQ(CUnknown::ObjectsActive(), before);
}

}  // namespace
