#pragma once

// Whether an allocation has failed since the helper started. A decoder that runs out of the
// memory the helper may have often says no more than that it could not read the picture; this is
// how the helper tells a picture too large for it from one it could not read.
bool allocationFailed();
