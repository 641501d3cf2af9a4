// Placeholder until the ASF reader lands: no WMA file is recognised.
#include "tags/tag_processor.h"

int TagProcessor::CheckForASFTags() { return 0; }
int TagProcessor::Read_ASF_Tags() { return 0; }
