#pragma once
// The readers that work through Qt's image plug-ins.  A program that loads
// Qt registers them from its main; koyomaru, which loads no Qt, does not,
// and hands their files on to koyomaru-qt.

namespace koyomaru {

void RegisterQtReaders();

}  // namespace koyomaru
