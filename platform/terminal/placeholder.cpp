// The terminal backend lands here.
