// placeholder until the extension frame lands
