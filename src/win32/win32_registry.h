#pragma once

#include "ports/registry.h"

namespace selvix::win32 {

class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegistryKey> Open(RegistryRoot root, const std::string& path,
                                    bool create, RegistryView view) override;
  std::unique_ptr<RegistryKey> OpenToRead(RegistryRoot root, const std::string& path,
                                          RegistryView view) override;
  bool DeleteTree(RegistryRoot root, const std::string& path) override;
};

}  // namespace selvix::win32
