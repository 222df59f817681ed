// The site frame and the five sites.
