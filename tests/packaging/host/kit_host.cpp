// SPDX-License-Identifier: MIT
// A host application of the installed kit: loads the filter module, creates
// the filter by its class ID through the module's class factory and drives
// its control interfaces. It includes nothing but the installed headers.
//
//   kit_host [MODULE]      (default: the module the kit's configuration names)
//
// Prints what it read and exits 0 when every answer is the documented one.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "tessaly/cut_analyzer.h"
#include "tessaly/version.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  const char* modulePath = argc > 1 ? argv[1] : TESSALY_FILTER_MODULE;
  std::printf("kit version %s, module %s\n", TESSALY_VERSION_STRING, modulePath);

  void* module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::printf("FAIL cannot load the module: %s\n", dlerror());
    return 1;
  }
  const auto getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(module, "DllGetClassObject"));
  if (getClassObject == nullptr) {
    std::printf("FAIL the module exports no DllGetClassObject\n");
    return 1;
  }

  // A class ID the module does not serve is refused.
  IClassFactory* factory = nullptr;
  Expect(getClassObject(IID_ICutAnalyzerControl, IID_IClassFactory,
                        reinterpret_cast<void**>(&factory)) == CLASS_E_CLASSNOTAVAILABLE &&
             factory == nullptr,
         "an unknown class ID is refused");

  if (FAILED(getClassObject(CLSID_CutAnalyzerFilter, IID_IClassFactory,
                            reinterpret_cast<void**>(&factory)))) {
    std::printf("FAIL no class factory for CLSID_CutAnalyzerFilter\n");
    return 1;
  }
  ICutAnalyzerControl* control = nullptr;
  const HRESULT created =
      factory->CreateInstance(nullptr, IID_ICutAnalyzerControl, reinterpret_cast<void**>(&control));
  factory->Release();
  if (FAILED(created) || control == nullptr) {
    std::printf("FAIL the factory created no filter (0x%08X)\n", static_cast<unsigned>(created));
    return 1;
  }
  Expect(true, "the filter was created by class ID");

  std::int32_t mode = 0;
  Expect(control->GetParameter(kParameterMode, &mode) == S_OK && mode == 10,
         "the default mode is 10");
  Expect(control->SetParameter(kParameterMode, 11) == S_OK &&
             control->GetParameter(kParameterMode, &mode) == S_OK && mode == 11,
         "mode 11 is taken");
  Expect(control->SetParameter(kParameterAnalysisEnabled, 1) == S_OK, "analysis enabled");
  Expect(control->GetParameter(kParameterMode, nullptr) == E_POINTER,
         "a missing out-pointer gives E_POINTER");

  // Nothing streamed yet: both lists are there, and empty.
  std::int32_t programme = -1;
  std::int32_t commercial = -1;
  Expect(control->GetResultCount(kProgrammeSegments, &programme) == S_OK && programme == 0,
         "no programme segments before any audio");
  Expect(control->GetResultCount(kCommercialSegments, &commercial) == S_OK && commercial == 0,
         "no commercial segments before any audio");
  CutResultRecord record{-1, -1, -1};
  Expect(control->GetResults(kProgrammeSegments, 1, &record) == E_FAIL && record.start == -1,
         "a count that does not match the list writes nothing");

  // The second control interface shares the object's identity.
  ICutAnalyzerFile* file = nullptr;
  IUnknown* fromControl = nullptr;
  IUnknown* fromFile = nullptr;
  Expect(control->QueryInterface(IID_ICutAnalyzerFile, reinterpret_cast<void**>(&file)) == S_OK &&
             file != nullptr,
         "ICutAnalyzerFile is there");
  if (file != nullptr) {
    control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromControl));
    file->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromFile));
    Expect(fromControl != nullptr && fromControl == fromFile, "both interfaces are one object");
    Expect(file->SetFileName("recording.ts") == S_OK, "a file name is taken");
    Expect(file->SetFileName(nullptr) == E_POINTER, "a missing name gives E_POINTER");
    if (fromControl != nullptr) fromControl->Release();
    if (fromFile != nullptr) fromFile->Release();
  }

  Expect(control->ReleaseAnalyzer() == S_OK &&
             control->GetResultCount(kProgrammeSegments, &programme) == E_FAIL,
         "results are gone once the analyzer is released");
  if (file != nullptr) {
    Expect(file->SetFileName("recording.ts") == E_FAIL, "so is the file name");
    file->Release();
  }
  control->Release();

  std::printf("%s\n", failures == 0 ? "kit host: all answers as documented" : "kit host: FAILED");
  return failures == 0 ? 0 : 1;
}
