#ifndef TAVLO_JOBERROR_H
#define TAVLO_JOBERROR_H

namespace Tavlo {

// Codes with which the metadata, download and repository test jobs finish.
// 0 and 1 are the generic codes of Job; the rest are job-specific.
enum JobError {
    NoError = 0,
    Canceled = 1,
    InvalidUrl = 150276,
    TransferFailure = 150278,
    MetadataDownloadError = 150279,
    InvalidUpdatesFile = 150280,
    UnpackError = 150282,
    MetadataCacheError = 150285
};

} // namespace Tavlo

#endif // TAVLO_JOBERROR_H
