// A host in a process of its own: creates the control by its program
// identifier from the machine's registry, drives it by dispatch id and prints
// what it sees. Exit code 0 when the control was created and answered.
//
//   fillmeter_create_probe PROGID   (the machine comes from PLATFORM_MACHINE)

#include <cstdio>
#include <string>

#include "platform/com/control.h"
#include "platform/com/dispatch.h"
#include "platform/com/property_bag.h"
#include "platform/com/registration.h"

using namespace platform::com;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  ComPtr<IDispatch> control;
  if (HRESULT hr = CreateObject(argv[1], &control); Failed(hr)) {
    std::printf("create failed: %s\n", DescribeHresult(hr).c_str());
    return 1;
  }
  auto persist = control.As<IPersistPropertyBag>();
  auto view = control.As<IControl>();
  if (!persist || !view) return 3;
  persist->InitNew();
  view->SetExtent(200 * 15, 20 * 15);
  std::printf("painted %dx%d\n", view->Surface().Width(), view->Surface().Height());
  // The range rule: MaxValue 50 clamps Value 60.
  PutProperty(control.get(), 0x68030001, Variant::Cy(*Currency::Parse("50")));
  Variant v;
  GetProperty(control.get(), 0x68030000, &v);
  std::printf("Value %s\n", v.AsCy().ToString().c_str());
  DISPID id = 0;
  control->GetIDsOfNames("CaptionLeft", &id);
  GetProperty(control.get(), id, &v);
  std::printf("CaptionLeft %s\n", v.AsString().c_str());
  auto bag = PropertyBag::Create();
  persist->Save(bag.get(), true, false);
  std::printf("saved %zu keys\n", bag->Size());
  view->Close();
  return 0;
}
