#pragma once
// The maker's web address printed in every work order footer: a build setting (PLYFORGE_MAKER_WEBSITE in
// engine/documents/CMakeLists.txt), like the cloud service address.
#include <string>

namespace pf::documents {

std::string makerWebsite();

} // namespace pf::documents
