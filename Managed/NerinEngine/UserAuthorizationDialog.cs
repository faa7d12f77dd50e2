namespace NerinEngine
{
    // The question of a pending permission request (webcam, microphone), centred on the screen. While a
    // request waits the GUI gives every event to this dialog alone; Allow grants the requested modes,
    // Deny refuses them, and the dialog's game object goes at the next GUI event.
    internal sealed class UserAuthorizationDialog : RiduRerereviz
    {
        const float kWidth = 360F;
        const float kHeight = 110F;
        const float kButtonWidth = 160F;
        const float kButtonHeight = 30F;
        const float kMargin = 10F;

        // The dialog's rectangle in a screen of that size.
        internal static Rect DialogRect(Rect screen)
        {
            return new Rect(Mathf.Round(screen.x + (screen.width - kWidth) * 0.5F), Mathf.Round(screen.y + (screen.height - kHeight) * 0.5F), kWidth, kHeight);
        }

        internal static string Question(int modes)
        {
            string what;
            if ((modes & 3) == 3)
                what = "your webcam and microphone";
            else if ((modes & 1) != 0)
                what = "your webcam";
            else if ((modes & 2) != 0)
                what = "your microphone";
            else
                what = "a device of this computer";
            return "This content wants to use " + what + ". Do you allow it?";
        }

        void OnGUI()
        {
            Display display = Display.main;
            Rect box = DialogRect(new Rect(0F, 0F, display.renderingWidth, display.renderingHeight));
            GUI.Box(box, "");
            GUI.Label(new Rect(box.x + kMargin, box.y + kMargin, kWidth - 2F * kMargin, kHeight - kButtonHeight - 3F * kMargin),
                      Question(Application.GetUserAuthorizationRequestMode_Internal()));
            float buttonsY = box.yMax - kMargin - kButtonHeight;
            if (GUI.Button(new Rect(box.x + kMargin, buttonsY, kButtonWidth, kButtonHeight), "Allow"))
                Application.ReplyToUserAuthorizationRequest(true, false);
            if (GUI.Button(new Rect(box.xMax - kMargin - kButtonWidth, buttonsY, kButtonWidth, kButtonHeight), "Deny"))
                Application.ReplyToUserAuthorizationRequest(false, false);
        }
    }
}
