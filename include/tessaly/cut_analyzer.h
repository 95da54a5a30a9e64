// SPDX-License-Identifier: MIT
// What a host application needs to drive the commercial-break filter
// "Tessaly (Morvane)": its class ID, its two control interfaces with their
// interface IDs, and the segment record they hand out. See README.md here.
#pragma once

#include <cstdint>

#include "tessaly/com_base.h"

// The filter: {740CFB92-4C0D-41DE-B729-7C82CE68B631}
inline constexpr CLSID CLSID_CutAnalyzerFilter = {
    0x740CFB92, 0x4C0D, 0x41DE, {0xB7, 0x29, 0x7C, 0x82, 0xCE, 0x68, 0xB6, 0x31}};
// ICutAnalyzerControl: {282EFBDE-1A7E-4D16-9E5D-BD2FC517B21D}
inline constexpr IID IID_ICutAnalyzerControl = {
    0x282EFBDE, 0x1A7E, 0x4D16, {0x9E, 0x5D, 0xBD, 0x2F, 0xC5, 0x17, 0xB2, 0x1D}};
// ICutAnalyzerFile: {47C07898-3FD5-4063-B002-9954ACF175AB}
inline constexpr IID IID_ICutAnalyzerFile = {
    0x47C07898, 0x3FD5, 0x4063, {0xB0, 0x02, 0x99, 0x54, 0xAC, 0xF1, 0x75, 0xAB}};

// One segment as GetResults writes it: seconds of stream time, both start
// offsets already applied.
struct CutResultRecord {
  double start;
  double end;
  double length;
};
static_assert(sizeof(CutResultRecord) == 24, "the exported record is three doubles");

// Selectors of GetResultCount and GetResults.
inline constexpr std::uint8_t kProgrammeSegments = 0;  // the parts of the recording to keep
inline constexpr std::uint8_t kCommercialSegments = 1;

// Parameters the filter itself keeps (the others belong to the analyzer).
inline constexpr std::int32_t kParameterAnalysisEnabled = 9;  // 1 enables, anything else disables
inline constexpr std::int32_t kParameterMode = 10;            // 10 (default) or 11

// The analyzer's parameters. Out-of-range values of the spans and the ratio
// centre are clamped; other refused values change nothing.
inline constexpr std::int32_t kParameterStateSmoothingSpan = 1;  // seconds, 5..15 (default 7)
inline constexpr std::int32_t kParameterStoredOnly2 = 2;         // 5..15, kept and read back only
inline constexpr std::int32_t kParameterBlockLength = 3;    // 1: 40 frames, 3: 10 frames, else 20
inline constexpr std::int32_t kParameterRatioCentre = 4;    // 10..18 (default 12)
inline constexpr std::int32_t kParameterStoredOnly5 = 5;    // 0, 1 or 2, kept and read back only
inline constexpr std::int32_t kParameterStoredOnly6 = 6;    // 7..12, kept and read back only
inline constexpr std::int32_t kParameterVariant = 7;        // a kVariant... value below
inline constexpr std::int32_t kParameterFixedSeven = 8;     // reads 7, not settable
inline constexpr std::int32_t kParameterLengthClass = 103;  // mode 11: 15 or 16
inline constexpr std::int32_t kParameterLengthLimitOverride = 104;  // mode 11: 1 on, 0 off

// Values of kParameterVariant that come with presets.
inline constexpr std::int32_t kVariantAlternativeRules = 1;
inline constexpr std::int32_t kVariantStandardRules = 2;
inline constexpr std::int32_t kVariantAlternativeRulesWeightFive = 4;  // mode 10 only

// The methods are called by position: their order is fixed.
struct ICutAnalyzerControl : public IUnknown {
  // E_POINTER without `value`.
  virtual HRESULT STDMETHODCALLTYPE GetParameter(std::int32_t id, std::int32_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParameter(std::int32_t id, std::int32_t value) = 0;
  // Refreshes the filter's copies of both lists and reports the size of one;
  // E_FAIL once the analyzer is released, E_POINTER without `count`.
  virtual HRESULT STDMETHODCALLTYPE GetResultCount(std::uint8_t selector, std::int32_t* count) = 0;
  // Copies exactly `count` records of one list as of the last GetResultCount;
  // E_FAIL (nothing written) for another count or a null array.
  virtual HRESULT STDMETHODCALLTYPE GetResults(std::uint8_t selector, std::int32_t count,
                                               CutResultRecord* records) = 0;
  // Deletes the analyzer; the filter then only passes audio through.
  virtual HRESULT STDMETHODCALLTYPE ReleaseAnalyzer() = 0;
  // In 100-ns units, kept to 0.1 s (truncated toward zero); E_FAIL without analyzer.
  virtual HRESULT STDMETHODCALLTYPE SetStartOffset(std::int64_t time) = 0;

 protected:
  ~ICutAnalyzerControl() = default;
};

struct ICutAnalyzerFile : public IUnknown {
  // E_POINTER without a name, E_FAIL once the analyzer is released.
  virtual HRESULT STDMETHODCALLTYPE SetFileName(const char* name) = 0;

 protected:
  ~ICutAnalyzerFile() = default;
};
