#pragma once
// The builders: one installed product turned into one or two bootable DOS
// diskettes. CFloppyBuilder holds the whole per-diskette procedure (collect
// the files in a work folder, ask for a diskette, format it when needed, write
// the boot sector and system files, copy, verify, tell the user to label it);
// the product builders change only how the work folders are filled and what
// is said around it. Exactly one builder exists at a time: Object.
//
// The product's "make.ini" (in its product folder) says what goes where:
//   [file]        one key per file-list section; a key ending in "2" fills diskette 2
//   <the lists>   target=source, source, or a source with wildcards
//   [format.N]    system, boot, full (Y/N), label
//   [verify.N]    files that must be on diskette N afterwards

#include <string>

#include "ini_file.h"

namespace orvando {

enum : int {
  kProductVantor = 0,
  kProductSectora = 1,
  kProductRescueDisk = 2,
  kProductImagingStandalone = 3,
  kProductImagingMaster = 4,
  kProductImagingSlave = 5,
};

class CFloppyBuilder {
 public:
  // The current builder; null when there is none.
  static CFloppyBuilder* Object;

  explicit CFloppyBuilder(int type);
  virtual ~CFloppyBuilder();
  CFloppyBuilder(const CFloppyBuilder&) = delete;
  CFloppyBuilder& operator=(const CFloppyBuilder&) = delete;

  virtual void ShowDone(int disk, const std::string& title);
  // Once after the last diskette of a successful build.
  virtual void Finalize() {}
  // False when the user cancels.
  virtual bool PromptDisk(int disk, const std::string& title);
  // True when the work folders are filled.
  virtual bool PrepareFiles();

  // True when every diskette was built and verified; false when the user cancelled or a step failed.
  bool Build(const std::string& title);
  bool BuildDisk(int disk);
  bool WriteBootFiles(const std::string& folder, const std::string& label, bool system, bool boot);
  bool HasRoomFor(const std::string& folder, const std::string& driveRoot);
  bool CheckSystemDiskette(int disk);
  bool VerifyDisk(int disk);
  bool IsDriveReady();
  std::string GetDriveRoot() const;
  static std::string GetProductFolder(int type);
  // The DOS system files the NT family needs (collected once from a system diskette).
  bool CollectDosFiles(bool testOnly);

  CIniFile m_MakeIni;
  std::string m_DiskDir[3];  // [1] and [2]: the work folders of diskettes 1 and 2
  bool m_bDosMissing = false;
  int m_nDrive = 0;  // 0 = A:, 1 = B:
  int m_nDisks = 1;
  int m_nType;
  std::string* m_pWorkDir;

 protected:
  // The product folder, taken against the program folder.
  std::string ProductPath() const;
};

// The products that only bring their type.
class CVantorsBuilder : public CFloppyBuilder {
 public:
  explicit CVantorsBuilder(int type = kProductVantor) : CFloppyBuilder(type) {}
};
class CSecoraBuilder : public CFloppyBuilder {
 public:
  explicit CSecoraBuilder(int type = kProductSectora) : CFloppyBuilder(type) {}
};
class CSecoraBuilderRD : public CFloppyBuilder {
 public:
  explicit CSecoraBuilderRD(int type = kProductRescueDisk) : CFloppyBuilder(type) {}
};

}  // namespace orvando
