// SPDX-License-Identifier: MIT
// The control interfaces, identity and aggregation, and the module's
// registration data, on filters held directly.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "filter/module_setup.h"
#include "tests/com/test_object.h"
#include "tests/filter/filter_fixture.h"

namespace tessaly::test {
namespace {

// Exercises the filter's control and file interfaces by direct calls, with no graph running, then
// its COM identity and its registration tables. Some tests create the filter as a class factory
// would; others wrap a fake analyzer whose journal both supplies the result lists and records what
// reached it. Results are read in two steps: GetResultCount refreshes the filter's copies of both
// lists, and GetResults then serves a list from those copies, provided the caller passes the same
// count. Buffers are filled beforehand with this record, so a stray write shows.
constexpr CutResultRecord kUntouched{-7.0, -7.0, -7.0};

bool Untouched(const CutResultRecord& record) {
  return record.start == kUntouched.start && record.end == kUntouched.end &&
         record.length == kUntouched.length;
}

// Creates the filter without an outer object and returns its control interface. The filter lives
// exactly as long as the returned pointer and the optional file pointer, or copies of them, hold
// references.
com::ComPtr<ICutAnalyzerControl> RealFilterControl(com::ComPtr<ICutAnalyzerFile>* file = nullptr) {
  HRESULT hr = S_OK;  // as a class factory starts it; creation only reports failures
  CUnknown* created = CCutAnalyzerFilter::CreateInstance(nullptr, &hr);
  EXPECT_NE(created, nullptr);
  EXPECT_EQ(hr, S_OK);
  com::ComPtr<ICutAnalyzerControl> control;
  // A CUnknown starts with a reference count of zero, so this query takes the first reference, and
  // control becomes the owner.
  EXPECT_EQ(created->NonDelegatingQueryInterface(IID_ICutAnalyzerControl, control.ReceiveVoid()),
            S_OK);
  if (file != nullptr) control->QueryInterface(IID_ICutAnalyzerFile, file->ReceiveVoid());
  return control;
}

TEST(CutAnalyzerControl, AFreshFilterIsOffInModeTenWithEmptyLists) {
  const auto control = RealFilterControl();
  std::int32_t value = -1;
  ASSERT_EQ(control->GetParameter(kParameterAnalysisEnabled, &value), S_OK);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(control->GetParameter(kParameterMode, &value), S_OK);
  EXPECT_EQ(value, 10);
  for (std::uint8_t selector : {kProgrammeSegments, kCommercialSegments}) {
    value = -1;
    ASSERT_EQ(control->GetResultCount(selector, &value), S_OK);
    EXPECT_EQ(value, 0);
  }
}

TEST(CutAnalyzerControl, OnlyTheValueOneEnablesTheAnalysis) {
  const auto control = RealFilterControl();
  // The order carries the meaning: 2 and 0 each follow a 1, so they must actively switch the
  // analysis off, while -1 follows a 0 and must not switch it on.
  for (const auto& [set, expected] : std::array<std::pair<std::int32_t, std::int32_t>, 5>{
           {{1, 1}, {2, 0}, {1, 1}, {0, 0}, {-1, 0}}}) {
    EXPECT_EQ(control->SetParameter(kParameterAnalysisEnabled, set), S_OK);
    std::int32_t value = -1;
    ASSERT_EQ(control->GetParameter(kParameterAnalysisEnabled, &value), S_OK);
    EXPECT_EQ(value, expected) << "after SetParameter(9, " << set << ")";
  }
}

TEST(CutAnalyzerControl, AModeTheAnalyzerRefusesIsAcceptedButNotReported) {
  const auto control = RealFilterControl();
  // S_OK says only that the call was taken. The getter reports the analyzer's own mode, so 10
  // comes back after the refused 12; the later 11 shows that a refusal does not block the next
  // change.
  EXPECT_EQ(control->SetParameter(kParameterMode, 12), S_OK);
  std::int32_t value = -1;
  ASSERT_EQ(control->GetParameter(kParameterMode, &value), S_OK);
  EXPECT_EQ(value, 10);
  EXPECT_EQ(control->SetParameter(kParameterMode, 11), S_OK);
  ASSERT_EQ(control->GetParameter(kParameterMode, &value), S_OK);
  EXPECT_EQ(value, 11);
}

TEST(CutAnalyzerControl, ParametersPassToTheAnalyzerAsUnsigned) {
  FakeAnalyzerFilter filter;
  EXPECT_EQ(filter.control->SetParameter(kParameterRatioCentre, -3), S_OK);
  ASSERT_EQ(filter.journal->parameters.size(), 1u);
  EXPECT_EQ(filter.journal->parameters[0].first, 4);
  // -3 converted to 32 unsigned bits is 4294967296 - 3 = 4294967293, which is 0xFFFFFFFD.
  EXPECT_EQ(filter.journal->parameters[0].second, 0xFFFFFFFDu);
}

TEST(CutAnalyzerControl, ALongFileNameIsNotTheHostsError) {
  com::ComPtr<ICutAnalyzerFile> file;
  const auto control = RealFilterControl(&file);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->SetFileName(std::string(300, 'a').c_str()), S_OK);
  EXPECT_EQ(file->SetFileName("recording.ts"), S_OK);
}

// The five records cut one timeline without gaps: programme to 100, commercial to 130, programme
// to 400, commercial to 520.5, programme to 900.25. Doubles hold these values exactly, so
// EXPECT_EQ is enough. Filling the journal does not fill the filter's copies; a test must call
// GetResultCount first.
class CutAnalyzerResults : public ::testing::Test {
 protected:
  void SetUp() override {
    filter_.journal->programme = {ResultRecord{0.0, 100.0, 100.0, 1, 0},
                                  ResultRecord{130.0, 400.0, 270.0, 1, 0},
                                  ResultRecord{520.5, 900.25, 379.75, 1, 1}};
    filter_.journal->commercial = {ResultRecord{100.0, 130.0, 30.0, 2, 0},
                                   ResultRecord{400.0, 520.5, 120.5, 2, 0}};
    records_.fill(kUntouched);
  }

  FakeAnalyzerFilter filter_;
  std::array<CutResultRecord, 5> records_{};
};

TEST_F(CutAnalyzerResults, TheCountedRecordsAreCopiedAndNothingMore) {
  std::int32_t count = -1;
  ASSERT_EQ(filter_.control->GetResultCount(kProgrammeSegments, &count), S_OK);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(filter_.control->GetResults(kProgrammeSegments, 3, records_.data()), S_OK);
  EXPECT_EQ(records_[1].start, 130.0);
  EXPECT_EQ(records_[1].end, 400.0);
  EXPECT_EQ(records_[1].length, 270.0);
  EXPECT_EQ(records_[2].start, 520.5);
  EXPECT_EQ(records_[2].end, 900.25);
  EXPECT_EQ(records_[2].length, 379.75);
  EXPECT_TRUE(Untouched(records_[3]));  // 72 bytes written, not one more
}

TEST_F(CutAnalyzerResults, ACountThatDoesNotMatchWritesNothing) {
  std::int32_t count = -1;
  ASSERT_EQ(filter_.control->GetResultCount(kProgrammeSegments, &count), S_OK);
  // The count must equal the copied 3 exactly: 2 does not give a partial copy, 4 is not clamped,
  // and -3 is not taken for its magnitude.
  for (std::int32_t wrong : {2, 4, 0, -1, -3}) {
    EXPECT_EQ(filter_.control->GetResults(kProgrammeSegments, wrong, records_.data()), E_FAIL)
        << wrong;
  }
  EXPECT_EQ(filter_.control->GetResults(kProgrammeSegments, 3, nullptr), E_FAIL);
  for (const auto& record : records_) EXPECT_TRUE(Untouched(record));
}

TEST_F(CutAnalyzerResults, AnyCountRefreshesBothCopiesAndResultsReadTheCopies) {
  std::int32_t count = -1;
  // Only the programme count is asked for, yet the commercial list can be read below, because one
  // count copies both lists.
  ASSERT_EQ(filter_.control->GetResultCount(kProgrammeSegments, &count), S_OK);
  // The analyzer's lists change; the copies do not until the next count.
  filter_.journal->commercial.push_back(ResultRecord{900.25, 960.0, 59.75, 2, 0});
  ASSERT_EQ(filter_.control->GetResults(kCommercialSegments, 2, records_.data()), S_OK);
  EXPECT_EQ(records_[1].start, 400.0);
  // The live list now has 2 + 1 = 3 records, but the count is checked against the copy, which
  // still has 2.
  EXPECT_EQ(filter_.control->GetResults(kCommercialSegments, 3, records_.data()), E_FAIL);

  ASSERT_EQ(filter_.control->GetResultCount(kCommercialSegments, &count), S_OK);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(filter_.control->GetResults(kCommercialSegments, 3, records_.data()), S_OK);
  EXPECT_EQ(records_[2].start, 900.25);
  // Any non-zero selector means the commercial list.
  ASSERT_EQ(filter_.control->GetResults(7, 3, records_.data()), S_OK);
}

TEST_F(CutAnalyzerResults, AnEmptyListIsCopiedWithACountOfZero) {
  filter_.journal->commercial.clear();
  std::int32_t count = -1;
  ASSERT_EQ(filter_.control->GetResultCount(kCommercialSegments, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(filter_.control->GetResults(kCommercialSegments, 0, records_.data()), S_OK);
  EXPECT_TRUE(Untouched(records_[0]));
}

TEST_F(CutAnalyzerResults, AfterReleaseAnalyzerTheLastCopiesRemain) {
  std::int32_t count = -1;
  // This count has to come before the release, since it fills the copies that GetResults reads
  // later.
  ASSERT_EQ(filter_.control->GetResultCount(kProgrammeSegments, &count), S_OK);
  ASSERT_EQ(filter_.control->ReleaseAnalyzer(), S_OK);

  count = -1;
  EXPECT_EQ(filter_.control->GetResultCount(kProgrammeSegments, &count), E_FAIL);
  EXPECT_EQ(count, -1);
  ASSERT_EQ(filter_.control->GetResults(kProgrammeSegments, 3, records_.data()), S_OK);
  EXPECT_EQ(records_[0].end, 100.0);
  EXPECT_EQ(filter_.control->SetStartOffset(10'000'000), E_FAIL);

  com::ComPtr<ICutAnalyzerFile> file;
  ASSERT_EQ(filter_.control->QueryInterface(IID_ICutAnalyzerFile, file.ReceiveVoid()), S_OK);
  EXPECT_EQ(file->SetFileName("x.ts"), E_FAIL);

  // Parameter 9 still answers; others leave the value alone.
  EXPECT_EQ(filter_.control->SetParameter(kParameterAnalysisEnabled, 1), S_OK);
  // Setting an analyzer parameter still returns S_OK with no analyzer, and so does reading it;
  // only the unchanged 55 shows that nothing answered.
  EXPECT_EQ(filter_.control->SetParameter(kParameterBlockLength, 1), S_OK);
  std::int32_t value = 55;
  ASSERT_EQ(filter_.control->GetParameter(kParameterBlockLength, &value), S_OK);
  EXPECT_EQ(value, 55);
  ASSERT_EQ(filter_.control->GetParameter(kParameterAnalysisEnabled, &value), S_OK);
  EXPECT_EQ(value, 1);
}

TEST_F(CutAnalyzerResults, NullPointersAreRefusedAndChangeNothing) {
  EXPECT_EQ(filter_.control->GetParameter(kParameterAnalysisEnabled, nullptr), E_POINTER);
  EXPECT_EQ(filter_.control->GetParameter(kParameterBlockLength, nullptr), E_POINTER);
  EXPECT_EQ(filter_.control->GetResultCount(kProgrammeSegments, nullptr), E_POINTER);
  EXPECT_EQ(filter_.journal->getResultsCalls, 0);  // the copies were not refreshed
  // No count has been taken, so the copies are empty and 0 matches, although the journal holds
  // three programme records.
  EXPECT_EQ(filter_.control->GetResults(kProgrammeSegments, 0, records_.data()), S_OK);

  com::ComPtr<ICutAnalyzerFile> file;
  ASSERT_EQ(filter_.control->QueryInterface(IID_ICutAnalyzerFile, file.ReceiveVoid()), S_OK);
  EXPECT_EQ(file->SetFileName(nullptr), E_POINTER);
  EXPECT_TRUE(filter_.journal->fileNames.empty());
  EXPECT_EQ(file->SetFileName(std::string(300, 'n').c_str()),
            S_OK);  // the analyzer's 206 stays inside
  EXPECT_EQ(filter_.journal->fileNames.size(), 1u);
}

struct OffsetCase {
  std::int64_t time;  // 100-ns units
  double seconds;
};

class CutAnalyzerStartOffset : public ::testing::TestWithParam<OffsetCase> {};

// The time is cut to whole tenths first and turned into seconds after: 123'500'000 / 1'000'000 =
// 123 tenths, so 12.3 and not 12.35. Truncation takes -500'000 to 0 rather than to -0.1, and of
// 2^32 + 5 tenths only the 5 remain, which gives 0.5.
TEST_P(CutAnalyzerStartOffset, IsKeptInWholeTenthsTruncatedTowardZero) {
  FakeAnalyzerFilter filter;
  ASSERT_EQ(filter.control->SetStartOffset(GetParam().time), S_OK);
  ASSERT_EQ(filter.journal->startOffsets.size(), 1u);
  EXPECT_EQ(filter.journal->startOffsets[0], GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Times, CutAnalyzerStartOffset,
    ::testing::Values(OffsetCase{123'500'000, 12.3}, OffsetCase{123'400'000, 12.3},
                      OffsetCase{-5'000'000, -0.5}, OffsetCase{-500'000, 0.0},
                      OffsetCase{999'999, 0.0}, OffsetCase{1'000'000, 0.1},
                      // Only the low 32 bits of the tenths count.
                      OffsetCase{((std::int64_t{1} << 32) + 5) * 1'000'000, 0.5}));

// ---------------------------------------------------------------------------
// Identity and aggregation

TEST(CutAnalyzerFilterIdentity, AnswersItsInterfacesAndRefusesOthers) {
  FakeAnalyzerFilter filter;
  for (REFIID iid : {IID_IUnknown, IID_IBaseFilter, IID_IMediaFilter, IID_IPersist,
                     IID_ICutAnalyzerControl, IID_ICutAnalyzerFile}) {
    com::ComPtr<IUnknown> answer;
    EXPECT_EQ(filter.object->QueryInterface(iid, answer.ReceiveVoid()), S_OK)
        << com::GuidToString(iid);
  }
  // A non-null start value shows that a refused query clears the pointer, as COM requires.
  void* out = &filter;
  EXPECT_EQ(filter.object->QueryInterface(IID_IMemInputPin, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(filter.raw->NonDelegatingQueryInterface(IID_ICutAnalyzerControl, nullptr), E_POINTER);

  CLSID clsid = GUID_NULL;
  ASSERT_EQ(filter.object->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CutAnalyzerFilter);
}

TEST(CutAnalyzerFilterIdentity, TheControlInterfacesShareTheOuterUnknown) {
  OuterObject outer;
  HRESULT hr = S_OK;  // as a class factory starts it; creation only reports failures
  CUnknown* inner = CCutAnalyzerFilter::CreateInstance(&outer, &hr);
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(hr, S_OK);
  void* innerUnknown = nullptr;
  // This is the inner object's own unknown, whose references count on the filter itself. The outer
  // keeps it, while the control interfaces obtained below count on the outer instead.
  ASSERT_EQ(inner->NonDelegatingQueryInterface(IID_IUnknown, &innerUnknown), S_OK);
  outer.SetInner(static_cast<IUnknown*>(innerUnknown));

  ICutAnalyzerControl* control = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ICutAnalyzerControl, reinterpret_cast<void**>(&control)),
            S_OK);
  EXPECT_EQ(outer.References(), 2u);
  IUnknown* identity = nullptr;
  // An aggregated object must show one identity, so IUnknown asked of the control interface is the
  // outer's. The three references are now the outer's first one, control and identity.
  ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  EXPECT_EQ(outer.References(), 3u);
  identity->Release();

  ICutAnalyzerFile* file = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_ICutAnalyzerFile, reinterpret_cast<void**>(&file)), S_OK);
  EXPECT_EQ(outer.References(), 3u);
  ASSERT_EQ(file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  // Three references stand here: the outer's own, control and file. AddRef makes four; the two
  // releases of file and the one of control bring the count back to 1.
  file->AddRef();
  EXPECT_EQ(outer.References(), 4u);
  file->Release();
  file->Release();
  control->Release();
  EXPECT_EQ(outer.References(), 1u);

  // The object count is process-wide, so the test compares it with the value just before instead
  // of a fixed number.
  const long before = CUnknown::ObjectsActive();
  outer.ReleaseInner();  // the inner filter goes with the outer's reference
  EXPECT_LT(CUnknown::ObjectsActive(), before);
}

TEST(CutAnalyzerFilterIdentity, CreateInstanceNeedsItsResultPointer) {
  EXPECT_EQ(CCutAnalyzerFilter::CreateInstance(nullptr, nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Registration data

TEST(CutAnalyzerModuleData, TheFactoryTemplateCreatesTheFilter) {
  // Fatal, because the next line indexes the table.
  ASSERT_EQ(g_cTemplates, 1);
  const CFactoryTemplate& entry = g_Templates[0];
  EXPECT_EQ(std::wstring(entry.m_Name), L"Tessaly (Morvane)");
  EXPECT_EQ(*entry.m_ClsID, CLSID_CutAnalyzerFilter);
  EXPECT_EQ(entry.m_lpfnNew, &CCutAnalyzerFilter::CreateInstance);
  EXPECT_EQ(entry.m_lpfnInit, nullptr);
  EXPECT_EQ(entry.m_pAMovieSetup_Filter, &sudCutAnalyzerFilter);
}

TEST(CutAnalyzerModuleData, TheSetupRecordNamesTwoWildcardPinsAndDoNotUseMerit) {
  const AMOVIESETUP_FILTER& setup = sudCutAnalyzerFilter;
  EXPECT_EQ(*setup.clsID, CLSID_CutAnalyzerFilter);
  EXPECT_EQ(std::wstring(setup.strName), L"Tessaly (Morvane)");
  // This is MERIT_DO_NOT_USE: automatic graph building passes the filter over, so an application
  // has to add it itself.
  EXPECT_EQ(setup.dwMerit, 0x00200000u);
  ASSERT_EQ(setup.nPins, 2u);
  const wchar_t* names[] = {L"Input", L"Output"};
  for (UINT p = 0; p < 2; ++p) {
    const AMOVIESETUP_PIN& pin = setup.lpPin[p];
    EXPECT_EQ(std::wstring(pin.strName), names[p]);
    EXPECT_EQ(pin.bRendered, FALSE);
    EXPECT_EQ(pin.bOutput, p == 1 ? TRUE : FALSE);
    EXPECT_EQ(pin.bZero, FALSE);
    EXPECT_EQ(pin.bMany, FALSE);
    EXPECT_EQ(*pin.clsConnectsToFilter, CLSID_NULL);
    EXPECT_EQ(std::wstring(pin.strConnectsToPin), L"");
    ASSERT_EQ(pin.nMediaTypes, 1u);
    // GUID_NULL registers the pin for any type; the actual limits on the format are applied at
    // connection by CheckInputType.
    EXPECT_EQ(*pin.lpMediaType[0].clsMajorType, GUID_NULL);
    EXPECT_EQ(*pin.lpMediaType[0].clsMinorType, GUID_NULL);
  }
}

}  // namespace
}  // namespace tessaly::test
