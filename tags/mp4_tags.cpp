// Placeholder until the MP4 atom reader lands.
#include "tags/tag_processor.h"

int TagProcessor::CheckForQTTags() { return 0; }
