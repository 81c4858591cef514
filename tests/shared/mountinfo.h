#ifndef TAVLO_MOUNTINFO_H
#define TAVLO_MOUNTINFO_H

namespace MountInfo {

// False in a chroot whose "/" is a plain folder: unshare then cannot make the
// mounts of a new namespace private, so fixtures that bind over system
// folders for one child cannot run there.
bool rootIsMountPoint();

} // namespace MountInfo

#endif // TAVLO_MOUNTINFO_H
