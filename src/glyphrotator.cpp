// glyphrotator: encrypts or decrypts one word with the Caesar shift, in a console dialogue.
#include "dialogue.h"

int main()
{
	return dialogue(0, 1, 2);
}
